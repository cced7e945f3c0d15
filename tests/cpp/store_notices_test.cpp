// What the user is told of the start's work on the stores: only repairs that cost records which had
// passed their checks, and stores started anew; in French, with where the kept files are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store_notices.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;

const fs::path kStores = "/profile/IndexedDB";
const fs::path kStore = kStores / "velorane_localhost_0.indexeddb.leveldb";

StoreRepair repairOf(bool droppedValid, std::optional<std::int64_t> lastOperation) {
  LogRepair log;
  log.file = kStore / "000009.log";
  log.cutOff = kStores / "velorane_localhost_0.indexeddb.leveldb-000009.log-cut-off-2026-12-18_10-31-05.bin";
  log.droppedValidRecords = droppedValid;
  if (droppedValid) log.original = kStores / "velorane_localhost_0.indexeddb.leveldb-000009.log-before-repair-2026-12-18_10-31-05.log";
  return {kStore, {log}, droppedValid, lastOperation};
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(StoreNotices, ARepairThatCostRecordsSaysUpToWhenAndWhereTheDamagedFileIs) {
  const std::int64_t at = 1797585060000;  // 2026-12-18 09:11 UTC
  const std::vector<StoreNotice> notices = storeNotices({{repairOf(true, at)}, {}}, {});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, "Données de la boutique réparées");
  const std::string& text = notices[0].text;
  EXPECT_TRUE(has(text, "les données de la boutique ont dû être réparées")) << text;
  EXPECT_TRUE(has(text, "Les opérations ont été relues jusqu'au " + noticeTime(at) + "\u00a0;")) << text;
  EXPECT_TRUE(has(text, "Le fichier abîmé est conservé ici\u00a0:\n" + repairOf(true, at).logs[0].original->u8string())) << text;
  EXPECT_TRUE(has(text, "Vérifiez les dernières ventes et, s'il en manque, restaurez une sauvegarde")) << text;
  // Without a date found in what was kept.
  const std::string undated = storeNotices({{repairOf(true, std::nullopt)}, {}}, {}).at(0).text;
  EXPECT_TRUE(has(undated, "relues jusqu'à l'endroit abîmé du fichier")) << undated;
}

TEST(StoreNotices, ACutOfTheDamagedEndAloneIsNotTold) {
  EXPECT_TRUE(storeNotices({{repairOf(false, 1797585060000)}, {"something left alone"}}, {}).empty());
}

TEST(StoreNotices, AStoreStartedAnewSaysWhereItsCopyIsAndToRestoreTheLastBackup) {
  const fs::path saved = kStores / "velorane_localhost_0.indexeddb.saved-2026-12-18_10-31-05";
  const std::vector<StoreNotice> notices = storeNotices({}, {{{kStore, saved, true}}, {}});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, "Données de la boutique recréées");
  EXPECT_TRUE(has(notices[0].text, "elles ont été recréées vides")) << notices[0].text;
  EXPECT_TRUE(has(notices[0].text, "est conservée ici\u00a0:\n" + saved.string() + "\n")) << notices[0].text;
  EXPECT_TRUE(has(notices[0].text, "Restaurez votre dernière sauvegarde")) << notices[0].text;

  // A copy holding what this start's repair cut: with the repair's notice, or on its own.
  const fs::path earlier = kStores / "velorane_localhost_0.indexeddb.saved-2026-12-18_10-31-06";
  const std::vector<StoreNotice> withRepair = storeNotices({{repairOf(true, std::nullopt)}, {}}, {{{kStore, earlier, false}}, {}});
  ASSERT_EQ(withRepair.size(), 1u);
  EXPECT_TRUE(has(withRepair[0].text, "Une copie des données d'un démarrage précédent est aussi conservée ici\u00a0:\n" + earlier.string())) << withRepair[0].text;
  const std::vector<StoreNotice> alone = storeNotices({{repairOf(false, std::nullopt)}, {}}, {{{kStore, earlier, false}}, {}});
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_TRUE(has(alone[0].text, "qui contient des opérations coupées, est conservée ici\u00a0:\n" + earlier.string())) << alone[0].text;
}

}  // namespace
}  // namespace velorane
