#include "store_notices.hpp"

#include "store_folders.hpp"

namespace velorane {

namespace {

const char* const kCheckAndRestore =
    "Vérifiez les dernières ventes et, s'il en manque, restaurez une sauvegarde (onglet Configuration, "
    "«\u00a0Restaurer une sauvegarde\u00a0»).";

std::string pathText(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string repairText(const StoreRepair& repair, const std::vector<SavedCopy>& alsoSaved) {
  std::string text =
      "Au démarrage, les données de la boutique ont dû être réparées\u00a0: une partie du fichier où elles sont "
      "enregistrées était abîmée.\n\n";
  if (repair.lastOperationMs) {
    text += "Les opérations ont été relues jusqu'au " + noticeTime(*repair.lastOperationMs) +
            "\u00a0; celles enregistrées après ce moment n'ont pas pu être relues.";
  } else {
    text += "Les opérations ont été relues jusqu'à l'endroit abîmé du fichier\u00a0; celles enregistrées après n'ont "
            "pas pu être relues.";
  }
  text += "\n\nLe fichier abîmé est conservé ici\u00a0:";
  for (const LogRepair& log : repair.logs) {
    if (log.original) text += "\n" + pathText(*log.original);
  }
  for (const SavedCopy& saved : alsoSaved) {
    text += "\n\nUne copie des données d'un démarrage précédent est aussi conservée ici\u00a0:\n" + pathText(saved.folder);
  }
  return text + "\n\n" + kCheckAndRestore;
}

}  // namespace

std::string noticeTime(std::int64_t epochMs) { return localTimeText(epochMs, "%d/%m/%Y à %H:%M"); }

std::vector<StoreNotice> storeNotices(const StoreLogsReport& repairs, const KeepReport& kept) {
  std::vector<StoreNotice> notices;
  std::vector<SavedCopy> cutOnly;
  for (const SavedCopy& saved : kept.saved) {
    if (saved.startedAnew) {
      notices.push_back({"Données de la boutique recréées",
                         "Les données de la boutique n'ont pas pu être ouvertes\u00a0: elles ont été recréées vides.\n\n"
                         "Une copie des fichiers des données, tels qu'ils étaient avant, est conservée ici\u00a0:\n" +
                             pathText(saved.folder) +
                             "\n\nRestaurez votre dernière sauvegarde (onglet Configuration, «\u00a0Restaurer une "
                             "sauvegarde\u00a0»). Gardez ce dossier\u00a0: il peut permettre de retrouver les opérations "
                             "faites depuis cette sauvegarde."});
    } else {
      cutOnly.push_back(saved);
    }
  }
  for (const StoreRepair& repair : repairs.repaired) {
    std::vector<SavedCopy> alsoSaved;
    for (auto it = cutOnly.begin(); it != cutOnly.end();) {
      if (it->store == repair.store) {
        alsoSaved.push_back(*it);
        it = cutOnly.erase(it);
      } else {
        ++it;
      }
    }
    if (repair.droppedValidRecords) {
      notices.push_back({"Données de la boutique réparées", repairText(repair, alsoSaved)});
    } else {
      cutOnly.insert(cutOnly.end(), alsoSaved.begin(), alsoSaved.end());
    }
  }
  // The end of a log cut, and a copy of an earlier start held records that the cut took.
  for (const SavedCopy& saved : cutOnly) {
    notices.push_back({"Données de la boutique réparées",
                       "Au démarrage, la fin du fichier des données de la boutique était abîmée et a dû être coupée.\n\n"
                       "Une copie des données d'un démarrage précédent, qui contient des opérations coupées, est "
                       "conservée ici\u00a0:\n" +
                           pathText(saved.folder) + "\n\n" + kCheckAndRestore});
  }
  return notices;
}

}  // namespace velorane
