#pragma once

#include <QString>
#include <QWidget>

namespace velorane {

// What the main window shows before its page can come: the page's colours, the window's title
// strip and a short line saying why the shop is not there yet, with what comes next. Drawn by the shell, so it is there
// at once, before the web engine has started.
class WaitingPanel : public QWidget {
 public:
  WaitingPanel(const QString& title, const QString& line, const QString& detail, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString line_;
  QString detail_;
};

}  // namespace velorane
