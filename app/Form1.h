// The one window of Hoofmark: week boxes, search term, the five search commands
// with their menu twins, View Horse, the progress label and the results grid. It
// owns the week tables and the grid store for its whole life.
#pragma once

#include <QMainWindow>
#include <memory>

#include "GridStore.h"
#include "Screen.h"
#include "WeekTables.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hoofmark {

class FrozenTableView;
class GridModel;

// Positions on the window are kept in twips, 15 to a pixel.
inline constexpr int kTwipsPerPixel = 15;

class Form1 final : public QMainWindow, public Screen {
    Q_OBJECT
  public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Screen
    std::string text1() const override;
    std::string text2() const override;
    std::string text3() const override;
    void setProgressCaption(const std::string& caption) override;
    void setProgressVisible(bool visible) override;
    void showMessage(const std::string& text, const std::string& title) override;
    std::optional<std::string> askText(const std::string& message,
                                       const std::string& title) override;
    GridStore& grid() override { return store_; }

    WeekTables& tables() { return *tables_; }

    static QString aboutTitle();

  private:
    void buildControls(QWidget* client);
    void buildMenus();
    void Form_Load();
    void mnuHelpAbout_Click();

    std::unique_ptr<WeekTables> tables_;
    GridStore store_;
    GridModel* model_ = nullptr;

    FrozenTableView* Grd1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
};

}  // namespace hoofmark
