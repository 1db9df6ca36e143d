#pragma once

#include <QString>

#include <memory>

// Folding a typed answer to one form so that answers written in traditional or simplified
// characters, full- or half-width forms and Chinese or ASCII punctuation compare equal.
namespace question {

class ChineseFolding {
public:
    // Loads the OpenCC configuration `config` (a name such as "t2s.json" is looked up in
    // OpenCC's data folder). When it cannot be loaded, only widths and punctuation are folded
    // and `converts()` is false; the cause is logged.
    explicit ChineseFolding(const QString& config);
    ~ChineseFolding();
    ChineseFolding(const ChineseFolding&) = delete;
    ChineseFolding& operator=(const ChineseFolding&) = delete;

    // Whether traditional characters are turned into simplified ones.
    bool converts() const;
    // Full-width forms and the ideographic space become ASCII, Chinese punctuation its
    // ASCII counterpart ("。" -> ".", "“" -> "\"", "、" -> ","), then traditional characters
    // become simplified ones. Letter case stays.
    QString fold(const QString& text) const;

private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
};

// The program's folding (traditional to simplified), loaded once on first use.
const ChineseFolding& DefaultChineseFolding();

// Width and punctuation folding alone.
QString FoldWidthAndPunctuation(const QString& text);

}  // namespace question
