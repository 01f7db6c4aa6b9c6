#include "screens/store_links.h"

std::string StoreLinks::RateLink() const {
    return "market://details?id=" + packageId;
}

std::string StoreLinks::StorePageLink() const {
    return "https://" + storeHost + "/store/apps/details?id=" + packageId;
}

StoreLinks& StoreLinks::Current() {
    static StoreLinks links;
    return links;
}
