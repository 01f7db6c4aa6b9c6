// The preferences in the page's own file, damaged at every byte and cut at every length: the
// file is always set aside, and a value comes back right or is named, never wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/page_format.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"

using engine::PreferenceStore;

namespace {

const std::map<std::string, int> kSaved = {
    {"COINS", 517}, {"BEST_SCORE", 42}, {"Ball_Unlocked3", 1}, {"SelecetdIndex", 3}};

class PageStoreTest : public TempDirTest {
  protected:
    std::string path() const { return PathOf("prefs.db"); }
    std::unique_ptr<PreferenceStore> Open() const {
        static const engine::store::PageFormat page;
        return PreferenceStore::Open(path(), page);
    }

    std::string SavedFile() {
        {
            auto store = Open();
            for (const auto& [key, value] : kSaved) store->SetInt(key, value);
            store->Flush();
        }
        return ReadFile(path());
    }

    /// Every name in the folder but the store's own.
    std::vector<std::string> Others() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            if (entry.path().filename() != "prefs.db")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    void Reset() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
    }

    /// Opens `bytes` as the store; checks the file was set aside as it was and that every
    /// value back is right. Returns how many came back.
    int OpenDamaged(const std::string& bytes) {
        Reset();
        WriteFile(path(), bytes);
        testing::internal::CaptureStderr();
        auto store = Open();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
        EXPECT_TRUE(store->IsPersistent()) << err;
        const std::vector<std::string> aside = Others();
        EXPECT_EQ(aside.size(), 1u);
        if (aside.size() == 1) {
            EXPECT_EQ(aside[0].rfind("prefs.db.damaged-", 0), 0u) << aside[0];
            EXPECT_EQ(ReadFile(PathOf(aside[0])), bytes);
        }
        int back = 0;
        for (const auto& [key, value] : kSaved) {
            if (!store->HasKey(key)) continue;
            EXPECT_EQ(store->GetInt(key, -1), value) << key;
            back += store->GetInt(key, -1) == value ? 1 : 0;
        }
        return back;
    }
};

// One damaged byte hits one copy of one record: every value comes back.
TEST_F(PageStoreTest, EveryFlippedByteIsSetAsideAndEveryValueComesBack) {
    const std::string saved = SavedFile();
    for (std::size_t at = 0; at < saved.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at) + " of " + std::to_string(saved.size()));
        std::string damaged = saved;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
        EXPECT_EQ(OpenDamaged(damaged), 4);
    }
}

// A cut loses what lies after it in both copies: nothing, while the second copy is cut.
TEST_F(PageStoreTest, EveryCutIsSetAsideAndKeepsWhatTheFirstCopyHolds) {
    const std::string saved = SavedFile();
    const std::size_t secondCopy = saved.find("tab2");
    ASSERT_NE(secondCopy, std::string::npos);
    // No bytes at all are a new store, as an empty SQLite file is.
    for (std::size_t length = 1; length < saved.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(saved.size()));
        const int back = OpenDamaged(saved.substr(0, length));
        if (length >= secondCopy) {
            EXPECT_EQ(back, 4);
        }
    }
}

// What a commit left unrenamed goes aside with the damaged file it belongs to.
TEST_F(PageStoreTest, AnUnfinishedCommitGoesAsideWithItsDamagedFile) {
    const std::string saved = SavedFile();
    std::string damaged = saved;
    damaged[0] = 'P';
    WriteFile(path(), damaged);
    WriteFile(path() + ".tmp", saved.substr(0, 40));
    testing::internal::CaptureStderr();
    auto store = Open();
    testing::internal::GetCapturedStderr();
    std::vector<std::string> aside = Others();
    ASSERT_EQ(aside.size(), 2u);
    std::sort(aside.begin(), aside.end());
    EXPECT_EQ(aside[1], aside[0] + ".tmp");
    EXPECT_EQ(ReadFile(PathOf(aside[1])), saved.substr(0, 40));
    EXPECT_EQ(store->GetInt("COINS", 0), 517);
}

}  // namespace
