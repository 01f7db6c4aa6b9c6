/*
 * Builds an app's store links from its package id; Current shares one instance, created on first
 * use.
 */
#include "services/store_links.h"

namespace services {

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

}  // namespace services
