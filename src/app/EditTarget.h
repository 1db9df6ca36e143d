#pragma once

#include <QString>

namespace app {

// What an editor window opens on, handed to it by the window that opens it.
struct EditTarget {
    enum class Mode {
        Browse,    // show the records, starting at the target
        AddPaper,  // the paper editor starts adding a new paper
    };

    // The paper editor starts at this paper; empty: at the first paper.
    QString paperId;
    // The question editor shows only this question; empty: the current paper's questions.
    QString questionId;
    Mode mode = Mode::Browse;

    // The question editor on the current paper.
    static EditTarget currentPaper() { return {}; }
    // The question editor on one question.
    static EditTarget question(const QString& id) {
        EditTarget t;
        t.questionId = id;
        return t;
    }
    // The paper editor starting at a paper (empty: the first).
    static EditTarget paper(const QString& id, Mode mode = Mode::Browse) {
        EditTarget t;
        t.paperId = id;
        t.mode = mode;
        return t;
    }
};

}  // namespace app
