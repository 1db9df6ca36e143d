/*
 * Test double for app::Dialogs that records messages, questions and text prompts in shown and
 * takes answers from queues a test fills in advance. Both file choosers draw from one shared files
 * queue. beep counts calls, and busy keeps the last state.
 */
#pragma once

#include "app/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

// Records every message and answers questions from a script (default: yes).
class ScriptedDialogs final : public app::Dialogs {
public:
    struct Shown {
        QString text;
        QString title;
    };

    void message(const QString& text, const QString& title) override {
        shown.append({text, title});
    }
    bool askYesNo(const QString& text, const QString& title) override {
        shown.append({text, title});
        // Scripted answers are used up first; after that every question gets defaultAnswer.
        return answers.isEmpty() ? defaultAnswer : answers.dequeue();
    }
    bool askText(const QString& prompt, QString& answer, const QString& title) override {
        shown.append({prompt, title});
        // With no scripted text the prompt counts as cancelled and answer is left untouched.
        if (texts.isEmpty()) {
            return false;
        }
        answer = texts.dequeue();
        return true;
    }
    QString chooseOpenFile(const QString&, const QString&) override {
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString chooseSaveFile(const QString&, const QString&) override {
        return files.isEmpty() ? QString() : files.dequeue();
    }
    void beep() override { ++beeps; }
    void busy(bool on) override { busyNow = on; }

    QStringList texts_shown() const {
        QStringList out;
        for (const auto& s : shown) {
            out << s.text;
        }
        return out;
    }
    // Returns the text of the most recent prompt or message, or an empty string when nothing was
    // shown.
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    QQueue<bool> answers;
    bool defaultAnswer = true;
    QQueue<QString> texts;
    QQueue<QString> files;
    int beeps = 0;
    bool busyNow = false;
};
