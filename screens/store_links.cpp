/*
 * Joins the links from the current fields on each call, so a changed package or host shows at
 * once.
 */
#include "screens/store_links.h"

std::string StoreLinks::RateLink() const {
    return rateInStoreApp ? "market://details?id=" + packageId : StorePageLink();
}

std::string StoreLinks::StorePageLink() const {
    return "https://" + storeHost + "/store/apps/details?id=" + packageId;
}

StoreLinks& StoreLinks::Current() {
    static StoreLinks links;
    return links;
}
