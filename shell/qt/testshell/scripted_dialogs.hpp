#pragma once

#include <memory>

#include "dialogs.hpp"

namespace velorane {

// The dialogs of the test build: answers come from a JSON script, and every dialog
// asked is appended to a log, one JSON record a line.
//
// Script: {"save": [<path or null>...], "open": [<path, list of paths or null>...],
//          "message": ["Ok" | "Yes" | "No" | "Cancel"...], "delayMs": <answer delay, 50>}
// Each kind's answers are taken in order; once a list is used up, file dialogs answer
// "cancelled" and message boxes their dismiss answer.
// Log line: {"kind": "save" | "open" | "message", ...the request's fields, "answer": ...}
std::unique_ptr<DialogProvider> makeScriptedDialogs(const QString& scriptPath, const QString& logPath);

// The test build's factory: script and log paths from VELORANE_TEST_DIALOG_SCRIPT and
// VELORANE_TEST_DIALOG_LOG.
std::unique_ptr<DialogProvider> makeScriptedDialogsFromEnvironment();

}  // namespace velorane
