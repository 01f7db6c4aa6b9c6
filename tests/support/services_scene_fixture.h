#pragma once
// The play scene on a data folder of its own, with the process-wide services (the local game
// services, the ad service, the platform's record) fresh for every test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/platform.h"
#include "services/ad_service.h"
#include "services/local_game_services.h"
#include "tests/support/play_scene_fixture.h"

namespace scenetest {

/// A fresh temporary folder (path ends with a separator), removed with the object.
struct TempFolder {
    TempFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "plinkstone-test-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) path = tmpl + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

/// Resets what lives for the whole process and points the data folder at `folder`.
inline void FreshProcess(const std::string& folder) {
    services::LocalGameServices::Instance().Shutdown();
    services::LocalGameServices::Instance().signInAccepted = true;
    services::LocalGameServices::Instance().clock = nullptr;
    services::AdService::Instance().ResetForTests();
    engine::platform::Reset();
    engine::platform::Hooks hooks;
    hooks.dataFolder = folder;
    engine::platform::Install(hooks);
}

class ServicesSceneTest : public PlaySceneTest {
  protected:
    explicit ServicesSceneTest(std::uint64_t seed = 7) : PlaySceneTest(seed) {}
    void SetUp() override {
        FreshProcess(data.path);
        PlaySceneTest::SetUp();
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        services::LocalGameServices::Instance().Shutdown();
        engine::platform::Reset();
    }

    TempFolder data;
};

}  // namespace scenetest
