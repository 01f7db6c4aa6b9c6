#pragma once
// The links the game opens: the store application's rate page, the store's web page and the
// maker's other games. Package and hosts are settings of the scene (BuildServices sets them).
#include <string>

struct StoreLinks {
    std::string packageId = "com.Ferrowind.Plinkstone";
    std::string storeHost = "play.google.com";
    std::string moreGamesUrl = "https://play.google.com/store/apps/dev?id=Ferrowind";
    /// False where no store application can take a market: link (a web page).
    bool rateInStoreApp = true;

    /// "market://details?id=" + package, or the store's web page without a store application.
    std::string RateLink() const;
    /// "https://" + host + "/store/apps/details?id=" + package.
    std::string StorePageLink() const;

    /// The settings in force (the scene replaces them at start).
    static StoreLinks& Current();
};
