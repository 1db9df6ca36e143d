#pragma once

#include <QStringList>

// Sub-commands of lanvik-admin. Each gets its arguments after the command name and returns
// the process exit code.
namespace admin {

int initDb(const QStringList& args);
int scramble(const QStringList& args);
int genBank(const QStringList& args);
int compact(const QStringList& args);
int server(const QStringList& args);
// server sub-commands of exam administration (after CONNECTION checks of `server`).
int serverCategory(QStringList args);
int serverAddExaminees(QStringList args);
int serverPasswords(QStringList args);
int serverGenerate(QStringList args);
int serverCollate(QStringList args);
// server check / repair: the defaults of the client and pool roles (PoolRolesCmd.cpp).
int serverCheck(QStringList args);
int serverRepair(QStringList args);
int importQuestions(const QStringList& args);
int exportQuestions(const QStringList& args);

// Prints to stdout / stderr in UTF-8.
void out(const QString& text);
void err(const QString& text);

}  // namespace admin
