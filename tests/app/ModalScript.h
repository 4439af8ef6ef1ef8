// Answers the window's modal boxes and prompts from inside their event loops, and
// records each one: message boxes are closed with their first button, prompts get
// the next scripted answer (none left, or an empty optional, cancels), file dialogs
// the next scripted file name (a question whether to replace the file gets its
// first button, Yes), and pop-up menus the next scripted entry.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace hoofmark::testing {

class ModalScript final {
  public:
    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
        bool prompt = false;
        bool plainText = false;  // its text is never read as markup
    };

    ModalScript() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(5);
    }

    // "Title: text" of every box and prompt seen so far, in order.
    QStringList shown() const {
        QStringList lines;
        for (const Seen& seen : seen_) lines << seen.title + u": "_s + seen.text;
        return lines;
    }
    const std::vector<Seen>& seen() const { return seen_; }
    void clear() { seen_.clear(); }

    std::deque<std::optional<QString>> answers;
    // Called with each message box while it is shown, before it is closed.
    std::function<void(const Seen&)> whileShown;
    std::deque<QString> fileNames;    // none left: the dialog is cancelled
    std::deque<QString> fileFilters;  // the kind of file chosen; none left: the one offered
    std::deque<QString> menuChoices;  // an entry's text without "&"; none left: closed
    QStringList menuSeen;             // the entries of the last menu, without "&"

  private:
    void answer() {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (menu->property("answered").toBool()) return;
            menu->setProperty("answered", true);
            menuSeen.clear();
            QAction* chosen = nullptr;
            const QString choice = menuChoices.empty() ? QString() : menuChoices.front();
            if (!menuChoices.empty()) menuChoices.pop_front();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                const QString text = action->text().remove(u'&');
                menuSeen << text + (action->isEnabled() ? QString() : u" (off)"_s);
                if (text == choice && action->isEnabled()) chosen = action;
            }
            // Chosen while the menu is open, as a click would.
            if (chosen) chosen->trigger();
            menu->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool()) return;
        modal->setProperty("answered", true);
        Seen seen;
        seen.title = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.text = box->text();
            seen.plainText = box->textFormat() == Qt::PlainText;
            for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
            seen_.push_back(seen);
            if (whileShown) whileShown(seen);
            box->buttons().first()->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen.prompt = true;
            seen.text = files->selectedNameFilter();  // the kind of file offered first
            seen_.push_back(seen);
            if (!fileFilters.empty()) {
                files->selectNameFilter(fileFilters.front());
                fileFilters.pop_front();
            }
            if (fileNames.empty()) {
                files->reject();
            } else {
                files->selectFile(fileNames.front());
                fileNames.pop_front();
                // QFileDialog's own, as OK does, once this answer has returned: it
                // may ask first whether to replace the file, which is answered then.
                QMetaObject::invokeMethod(
                    files, [files] { static_cast<QDialog*>(files)->accept(); },
                    Qt::QueuedConnection);
            }
        } else if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            seen.text = prompt->labelText();
            seen.prompt = true;
            seen.plainText = true;
            for (QLabel* label : prompt->findChildren<QLabel*>()) {
                seen.plainText = seen.plainText && label->textFormat() == Qt::PlainText;
            }
            seen_.push_back(seen);
            std::optional<QString> reply;
            if (!answers.empty()) {
                reply = answers.front();
                answers.pop_front();
            }
            if (reply) {
                prompt->setTextValue(*reply);
                prompt->accept();
            } else {
                prompt->reject();
            }
        } else {
            seen_.push_back(seen);
            modal->close();
        }
    }

    QTimer timer_;
    std::vector<Seen> seen_;
};

}  // namespace hoofmark::testing
