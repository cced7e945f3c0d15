// Qt's own texts on the dialog service's boxes and dialogs read French whatever the
// system's language (ctest runs this with the language unset and with an English one).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <memory>

#include "dialog_service.hpp"
#include "dialogs.hpp"
#include "french_locale.hpp"

namespace velorane {
namespace {

// A button's text as the user reads it: without the mnemonic marks.
QString shown(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

std::unique_ptr<QMessageBox> boxFor(const char* args) {
  std::string error;
  const std::optional<MessageRequest> request =
      messageRequestOf(nlohmann::json::parse(args), QStringLiteral("VELORANE"), error);
  EXPECT_TRUE(request) << error;
  return std::unique_ptr<QMessageBox>(request ? makeMessageBox(nullptr, *request) : nullptr);
}

TEST(French, TheProgramsLocaleIsFrench) {
  EXPECT_EQ(QLocale().language(), QLocale::French);
  EXPECT_EQ(QLocale().territory(), QLocale::France);
  EXPECT_EQ(QLocale().bcp47Name().left(2).toStdString(), "fr");
}

TEST(French, AQuestionReadsOuiThenNonUnderVelorane) {
  std::unique_ptr<QMessageBox> box = boxFor(R"({"message":"Voulez-vous enregistrer ce produit ?","buttons":"YesNo"})");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle().toStdString(), "VELORANE");
  EXPECT_EQ(box->icon(), QMessageBox::Information);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  QAbstractButton* yes = box->button(QMessageBox::Yes);
  QAbstractButton* no = box->button(QMessageBox::No);
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(shown(yes->text()).toStdString(), "Oui");
  EXPECT_EQ(shown(no->text()).toStdString(), "Non");

  box->show();
  QApplication::processEvents();
  EXPECT_LT(yes->mapToGlobal(QPoint()).x(), no->mapToGlobal(QPoint()).x()) << "Yes comes before No";
  EXPECT_TRUE(static_cast<QPushButton*>(yes)->isDefault()) << "Enter answers Yes, as before";
  box->close();
}

TEST(French, ANoticeReadsOk) {
  std::unique_ptr<QMessageBox> box = boxFor(R"({"message":"Produit enregistré."})");
  ASSERT_TRUE(box);
  ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
  EXPECT_EQ(shown(box->button(QMessageBox::Ok)->text()).toStdString(), "OK");
}

// Qt's own dialogs, as Linux shows them (a native dialog, on Windows, is the system's).
TEST(French, SaveAndOpenDialogsReadFrench) {
  FileDialogRequest request;
  request.title = QStringLiteral("Enregistrer la sauvegarde boutique cosmétique");
  request.defaultPath = QStringLiteral("sauvegarde.qvbackup.json");
  request.filters.push_back(DialogFilter{QStringLiteral("Sauvegarde boutique cosmétique"), {QStringLiteral("qvbackup.json")}});

  std::unique_ptr<QFileDialog> save(makeSaveDialog(nullptr, request));
  save->setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(save->windowTitle().toStdString(), "Enregistrer la sauvegarde boutique cosmétique");
  EXPECT_EQ(shown(save->labelText(QFileDialog::Accept)).toStdString(), "Enregistrer");
  EXPECT_EQ(shown(save->labelText(QFileDialog::Reject)).toStdString(), "Annuler");

  std::unique_ptr<QFileDialog> open(makeOpenDialog(nullptr, request));
  open->setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(shown(open->labelText(QFileDialog::Accept)).toStdString(), "Ouvrir");
  EXPECT_EQ(shown(open->labelText(QFileDialog::Reject)).toStdString(), "Annuler");
}

}  // namespace
}  // namespace velorane

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (const std::optional<std::string> failed = velorane::installFrenchTranslations(app)) {
    std::fprintf(stderr, "%s\n", failed->c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
