// The term box's names, read from the week index on a thread and offered as the
// player types.
#include "NameCompleter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QThread>
#include <algorithm>
#include <utility>

#include "ShownText.h"
#include "WeekIndex.h"

namespace hoofmark {

namespace {

// The name itself, beside the text shown of it.
constexpr int kNameRole = Qt::UserRole + 1;

}  // namespace

NameCompleter::NameCompleter(QLineEdit* box, std::optional<std::filesystem::path> cacheDir)
    : QObject(box),
      box_(box),
      cacheDir_(std::move(cacheDir)),
      completer_(new QCompleter(this)),
      offered_(new QStandardItemModel(this)),
      names_(std::make_shared<NameList>()) {
    completer_->setModel(offered_);
    // The list is made here, by prefix and inside the name in any letter case; the
    // completer only shows it and puts the exact name in the box.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCompletionRole(kNameRole);
    completer_->setMaxVisibleItems(12);
    completer_->setWidget(box_);
    // The list in the window's font, and as wide as its longest entry.
    completer_->popup()->setFont(box_->font());
    connect(box_, &QLineEdit::textEdited, this, &NameCompleter::offer);
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { box_->setText(index.data(kNameRole).toString()); });
}

NameCompleter::~NameCompleter() {
    if (loading_) {
        loading_->wait();
        delete loading_;
    }
}

bool NameCompleter::listShown() const { return completer_->popup()->isVisible(); }

int NameCompleter::nameCount() const { return names_->size(); }

void NameCompleter::reload() {
    if (!cacheDir_) return;
    if (loading_) {
        reloadAgain_ = true;
        return;
    }
    auto loaded = std::make_shared<NameList>();
    loaded_ = loaded;
    loading_ = QThread::create(
        [loaded, dir = *cacheDir_] { *loaded = NameList(indexedNames(dir, kNameBudget)); });
    connect(loading_, &QThread::finished, this, &NameCompleter::takeLoaded);
    loading_->start(QThread::LowPriority);
}

void NameCompleter::takeLoaded() {
    loading_->wait();
    delete loading_;
    loading_ = nullptr;
    names_ = std::move(loaded_);
    emit namesLoaded();
    if (std::exchange(reloadAgain_, false)) reload();
}

void NameCompleter::offer(const QString& typed) {
    offered_->clear();
    if (typed.trimmed().isEmpty()) {
        completer_->popup()->hide();
        return;
    }
    // Names that begin with what was typed first, then names that hold it.
    for (int name : names_->matching(typed, kMostOffered)) {
        const QString text = QString::fromUtf8(names_->text(name));
        auto* item = new QStandardItem(shownText(text) + (names_->isHorse(name)
                                                              ? QStringLiteral("  \u2014 horse")
                                                              : QStringLiteral("  \u2014 race")));
        item->setData(text, kNameRole);
        item->setEditable(false);
        offered_->appendRow(item);
    }
    if (offered_->rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    const QFontMetrics metrics(completer_->popup()->font());
    int widest = 0;
    for (int row = 0; row < offered_->rowCount(); ++row) {
        widest = std::max(widest, metrics.horizontalAdvance(offered_->item(row)->text()));
    }
    QRect under = box_->rect();
    under.setWidth(std::max(under.width(), widest + metrics.averageCharWidth() * 4));
    completer_->complete(under);
}

}  // namespace hoofmark
