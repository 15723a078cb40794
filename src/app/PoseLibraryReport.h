// What the viewer tells the user about the pose library: the alert's text
// and the lines on standard error for a save, an apply or a delete that
// failed, for saved poses that were skipped because their files cannot be
// read, and for a folder that cannot be read. The texts name the pose, its
// file and the reason, and say what became of the user's poses. The
// questions asked before a pose is replaced or deleted are here too.
#pragma once

#include "app/CommandReport.h"
#include "app/PoseLibrary.h"

#include <string>
#include <vector>

// `name` is the pose's name as the user gave it. A result that needs no word
// gives an empty report.
CommandReport librarySaveReport(const PoseLibrary::Result& result, const std::string& name);
CommandReport libraryApplyReport(const PoseLibrary::Result& result, const std::string& name);
CommandReport libraryDeleteReport(const PoseLibrary::Result& result, const std::string& name);

// Saved poses skipped while listing the library (one line on standard error
// for each, one alert for all); an empty list gives an empty report.
CommandReport libraryDamageReport(const std::vector<PoseLibrary::Damaged>& damaged);

// The library's folder exists but cannot be read (`error`: its errno).
CommandReport libraryFolderReport(const std::string& folder, int error);

// There is no folder for the library: the user's home is not known.
CommandReport libraryNoFolderReport();

// The questions, as their dialogs show them: "Replace the pose "NAME" in
// the pose library?" and "Delete the pose "NAME" from the pose library?".
std::string replacePoseQuestion(const std::string& name);
std::string deletePoseQuestion(const std::string& name);
