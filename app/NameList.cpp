// The term box's names, kept in two blocks of text and found by searching them.
#include "NameList.h"

#include <algorithm>

namespace hoofmark {

NameList::NameList(const IndexedNames& names) {
    for (const std::string& name : names.races) add(name);
    firstHorse_ = size();
    for (const std::string& name : names.horses) add(name);
    texts_.shrink_to_fit();
    folded_.shrink_to_fit();
    textStarts_.shrink_to_fit();
    starts_.shrink_to_fit();
}

void NameList::add(const std::string& name) {
    if (name.empty()) return;
    std::string folded = QString::fromStdString(name).toCaseFolded().toStdString();
    // A line end inside a name would split it in two here.
    std::replace(folded.begin(), folded.end(), '\n', ' ');
    folded_ += folded;
    folded_ += '\n';
    starts_.push_back(static_cast<std::uint32_t>(folded_.size()));
    texts_ += name;
    textStarts_.push_back(static_cast<std::uint32_t>(texts_.size()));
}

std::size_t NameList::bytesHeld() const {
    return texts_.capacity() + folded_.capacity() +
           (textStarts_.capacity() + starts_.capacity()) * sizeof(std::uint32_t);
}

std::string_view NameList::text(int name) const {
    const auto at = static_cast<std::size_t>(name);
    return std::string_view(texts_).substr(textStarts_[at], textStarts_[at + 1] - textStarts_[at]);
}

int NameList::nameAt(std::size_t at) const {
    return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), at) -
                            starts_.begin()) -
           1;
}

std::vector<int> NameList::matching(const QString& typed, int most) const {
    std::vector<int> found;
    const std::string wanted = typed.trimmed().toCaseFolded().toStdString();
    if (wanted.empty() || wanted.find('\n') != std::string::npos || most <= 0) return found;
    const auto enough = [&] { return static_cast<int>(found.size()) >= most; };
    const std::string_view all(folded_);
    // Names that begin with it, in list order: "\n" and the text, each found once.
    const std::string atStart = '\n' + wanted;
    for (std::size_t at = all.find(atStart); at != std::string_view::npos && !enough();
         at = all.find(atStart, at + 1)) {
        found.push_back(nameAt(at + 1));
    }
    // Then names that hold it further in, each once: after a find the search goes
    // on at the next name. A name found at its start was taken above.
    for (std::size_t from = 0; !enough();) {
        const std::size_t at = all.find(wanted, from);
        if (at == std::string_view::npos) break;
        const int name = nameAt(at);
        if (at != starts_[static_cast<std::size_t>(name)]) found.push_back(name);
        from = starts_[static_cast<std::size_t>(name) + 1];
    }
    return found;
}

}  // namespace hoofmark
