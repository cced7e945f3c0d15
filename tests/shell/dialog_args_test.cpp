// The page's dialog records and how the dialogs are set up from them.
#include <gtest/gtest.h>

#include "dialog_service.hpp"
#include "dialogs.hpp"
#include "host_links.hpp"

namespace velorane {
namespace {

using nlohmann::json;

TEST(DialogArgs, SaveRecordOfTheBackup) {
  std::string error;
  auto r = fileDialogRequestOf(json::parse(R"({"options":{"title":"Enregistrer la sauvegarde boutique cosmétique",
      "defaultPath":"BOUTIQUE_COSMETIQUE_sauvegarde_2026-01-31.qvbackup.json",
      "filters":[{"name":"Sauvegarde boutique cosmétique","extensions":["qvbackup.json","json"]}]}})"),
                               error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->title.toStdString(), "Enregistrer la sauvegarde boutique cosmétique");
  EXPECT_EQ(r->defaultPath.toStdString(), "BOUTIQUE_COSMETIQUE_sauvegarde_2026-01-31.qvbackup.json");
  ASSERT_EQ(r->filters.size(), 1u);
  EXPECT_EQ(nameFilterOf(r->filters[0]).toStdString(), "Sauvegarde boutique cosmétique (*.qvbackup.json *.json)");
  EXPECT_FALSE(r->multiple);
}

TEST(DialogArgs, MissingOptionsMeanDefaults) {
  std::string error;
  for (const char* args : {"{}", R"({"options":null})", R"({"options":{}})"}) {
    auto r = fileDialogRequestOf(json::parse(args), error);
    ASSERT_TRUE(r) << args << ": " << error;
    EXPECT_TRUE(r->title.isEmpty());
    EXPECT_TRUE(r->filters.empty());
  }
}

TEST(DialogArgs, LeadingDotsOfExtensionsAreDropped) {
  std::string error;
  auto r = fileDialogRequestOf(json::parse(R"({"options":{"filters":[{"name":"PDF","extensions":[".pdf"]}]}})"), error);
  ASSERT_TRUE(r);
  EXPECT_EQ(nameFilterOf(r->filters[0]).toStdString(), "PDF (*.pdf)");
}

TEST(DialogArgs, MalformedFileRecordsAreRefused) {
  for (const char* args : {R"({"options":5})", R"({"options":{"title":3}})", R"({"options":{"filters":"pdf"}})",
                           R"({"options":{"filters":[{"name":"x"}]}})", R"({"options":{"filters":[{"extensions":[1]}]}})",
                           R"({"options":{"multiple":"no"}})"}) {
    std::string error;
    EXPECT_FALSE(fileDialogRequestOf(json::parse(args), error)) << args;
    EXPECT_FALSE(error.empty()) << args;
  }
}

TEST(DialogArgs, MessageDefaultsAndButtons) {
  std::string error;
  auto plain = messageRequestOf(json::parse(R"({"message":"Produit enregistré."})"), QStringLiteral("VELORANE"), error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(plain->title.toStdString(), "VELORANE");
  EXPECT_EQ(plain->kind, MessageKind::Info);
  EXPECT_EQ(plain->buttons, MessageButtons::Ok);
  EXPECT_EQ(dismissAnswerOf(plain->buttons).toStdString(), "Ok");

  auto question = messageRequestOf(json::parse(R"({"message":"Supprimer ?","buttons":"YesNo"})"), QStringLiteral("VELORANE"), error);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->buttons, MessageButtons::YesNo);
  EXPECT_EQ(dismissAnswerOf(question->buttons).toStdString(), "No") << "closing the box is a No";

  auto titled = messageRequestOf(json::parse(R"({"message":"x","title":"Autre","kind":"warning"})"), QStringLiteral("VELORANE"), error);
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->title.toStdString(), "Autre");
  EXPECT_EQ(titled->kind, MessageKind::Warning);
}

TEST(DialogArgs, MalformedMessagesAreRefused) {
  for (const char* args : {"{}", R"({"message":42})", R"({"message":"x","buttons":"Maybe"})",
                           R"({"message":"x","kind":"loud"})", R"({"message":"x","title":[]})"}) {
    std::string error;
    EXPECT_FALSE(messageRequestOf(json::parse(args), QStringLiteral("VELORANE"), error)) << args;
    EXPECT_FALSE(error.empty()) << args;
  }
}


// Message boxes that stay open until closed, as a user who does not answer leaves them.
class WaitingDialogs final : public DialogProvider {
 public:
  void save(QWidget*, const FileDialogRequest&, std::function<void(std::optional<QString>)> done) override {
    saves.push_back(std::move(done));
  }
  void open(QWidget*, const FileDialogRequest&, std::function<void(std::optional<QStringList>)>) override {}
  void message(QWidget*, const MessageRequest&, std::function<void(QString)> done) override {
    messages.push_back(std::move(done));
  }
  void closeAwaited() override {
    auto open = std::move(messages);
    auto saving = std::move(saves);
    for (auto& done : open) done(QStringLiteral("Ok"));
    for (auto& done : saving) done(std::nullopt);
  }
  std::vector<std::function<void(QString)>> messages;
  std::vector<std::function<void(std::optional<QString>)>> saves;
};

TEST(DialogService, DialogsOnScreenAreBoundedAndEndWithTheirDocument) {
  WaitingDialogs dialogs;
  DeferredPathScope scope;
  auto links = std::make_shared<HostLinks>();
  links->dialogs = &dialogs;
  links->files = &scope;
  DialogService service(links, "VELORANE", "");
  std::vector<CommandResult> answers;
  auto ask = [&](const char* command) {
    CommandRequest req;
    req.args = json{{"message", "x"}, {"buttons", "YesNo"}};
    service.handleAsync(command, req, [&answers](CommandResult r) { answers.push_back(std::move(r)); });
  };
  for (std::size_t i = 0; i < kMaxOpenDialogs - 1; ++i) ask("message");
  ask("save");
  EXPECT_TRUE(answers.empty());
  ask("message");
  ask("open");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].error, "too many dialogs open at once");
  EXPECT_EQ(answers[1].error, "too many dialogs open at once");
  EXPECT_EQ(dialogs.messages.size(), kMaxOpenDialogs - 1);
  // A malformed record opens nothing and holds no place.
  CommandRequest bad;
  service.handleAsync("message", bad, [&answers](CommandResult r) { answers.push_back(std::move(r)); });
  EXPECT_EQ(answers.back().error, "too many dialogs open at once");

  service.documentEnded();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(answers.size(), 3u + kMaxOpenDialogs);
  answers.clear();
  // Their places are free again.
  for (std::size_t i = 0; i < kMaxOpenDialogs; ++i) ask("message");
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(dialogs.messages.size(), kMaxOpenDialogs);
  service.handleAsync("message", bad, [&answers](CommandResult r) { answers.push_back(std::move(r)); });
  ASSERT_EQ(answers.size(), 1u);
  dialogs.messages.front()("Ok");
  dialogs.messages.erase(dialogs.messages.begin());
  service.handleAsync("message", bad, [&answers](CommandResult r) { answers.push_back(std::move(r)); });
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers.back().error, "invalid argument `message`: expected a text");

  // A question asked after its document has gone is not shown; a notice still is.
  dialogs.closeAwaited();
  answers.clear();
  auto gone = std::make_shared<std::atomic<bool>>(true);
  CommandRequest question;
  question.args = json{{"message", "Continuer ?"}, {"buttons", "YesNo"}};
  question.abandoned = gone;
  CommandRequest notice;
  notice.args = json{{"message", "Données effacées."}};
  notice.abandoned = gone;
  service.handleAsync("message", question, [&answers](CommandResult r) { answers.push_back(std::move(r)); });
  service.handleAsync("message", notice, [&answers](CommandResult r) { answers.push_back(std::move(r)); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error, "the page was left");
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace
}  // namespace velorane
