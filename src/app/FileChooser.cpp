// The File menu's file chooser: the toolkit's Fl_File_Chooser with its
// Filename field kept as typed.
//
// The chooser as Debian's FLTK 1.3.8 ships it handles every edit of the
// Filename field by first making a relative name absolute: it writes the
// folder's path in front of the text and leaves the cursor at the start, so
// the next key lands in front of the folder, and "wave.pos" typed key by key
// becomes "<folder>/s<folder>/o...<folder>/w". The same handling is right for
// an absolute name. So every edit reaches the toolkit's handler as an absolute
// name (the folder the typed name is relative to, then the name, the cursor
// where the user left it), and once the handler is done the field shows the
// typed name again, with the completion the handler may have added after it.
// A name typed with a folder in it ("poses/wave.pos") still takes the list
// to that folder, as the handler does for absolute names; the name stays
// relative to the folder where typing began.
//
// A save asks before it replaces an existing file: the toolkit's own
// question, fl_choice(), with Cancel as its first button (Escape and the
// window's close answer it) and Replace as its second (the Return button).
#include "app/FileChooser.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>  // for: fl_choice()
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>  // for: stat()

namespace {

bool isRelative(const std::string& name) {
    // "~" and "$" start names the toolkit expands itself
    return !name.empty() && name[0] != '/' && name[0] != '~' && name[0] != '$';
}

// What goes in front of a name relative to `folder` ("" for the toolkit's
// list of file systems, where there is no folder).
std::string folderPrefix(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

Fl_File_Input* findFilenameField(Fl_Group& group) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* field = dynamic_cast<Fl_File_Input*>(child)) return field;
        if (Fl_Group* inner = child->as_group())
            if (Fl_File_Input* field = findFilenameField(*inner)) return field;
    }
    return nullptr;
}

// The chooser's Filename field, put between the user's keys and the
// toolkit's handler of the field (see the top of this file).
class TypedNameField {
public:
    explicit TypedNameField(Fl_File_Chooser& chooser)
        // the field is private to the chooser: found in its window, which
        // one of its public widgets leads to
        : chooser(chooser), field(*findFilenameField(*chooser.newButton->window())),
          toolkitCallback(field.callback()), toolkitData(field.user_data()) {
        field.callback(edited, this);
    }

    // The chooser has just been shown: whatever it shows is the starting point.
    void shown() {
        leftText = field.value();
        leftFolder = folder();
        base = leftFolder;
    }

    // A name the chooser returned, made absolute against the folder a typed
    // relative name is relative to.
    std::string absolute(const char* name) const {
        return isRelative(name) ? folderPrefix(base) + name : name;
    }

private:
    static void edited(Fl_Widget*, void* self) { static_cast<TypedNameField*>(self)->edited(); }

    std::string folder() const {
        const char* now = chooser.directory();
        return now ? now : "";
    }

    void edited() {
        if (inHandler) {
            // the handler's own completion edits the field and comes back
            // here: that edit is the toolkit's, on the whole path
            toolkitCallback(&field, toolkitData);
            return;
        }
        const std::string text = field.value();
        const int position = field.position();
        const int mark = field.mark();
        // A name is relative to the folder shown when it was begun; a
        // folder changed by other means (the list, Favorites) starts anew.
        if (!isRelative(leftText) || folder() != leftFolder) base = folder();
        const std::string prefix = isRelative(text) ? folderPrefix(base) : "";
        const int shift = static_cast<int>(prefix.size());
        field.value((prefix + text).c_str());
        field.position(position + shift, mark + shift);

        inHandler = true;
        toolkitCallback(&field, toolkitData);
        inHandler = false;
        if (!chooser.shown()) return;  // chosen: the field holds the whole path

        const std::string now = field.value();
        if (now.compare(0, prefix.size() + text.size(), prefix + text) == 0) {
            // the typed name, perhaps with the handler's completion after
            // it, highlighted
            const int nowPosition = std::max(0, field.position() - shift);
            const int nowMark = std::max(0, field.mark() - shift);
            field.value(now.c_str() + shift);
            field.position(nowPosition, nowMark);
        } else {
            // the handler replaced the name (a folder it went to, a name it
            // expanded): the field shows what was typed
            field.value(text.c_str());
            field.position(position, mark);
        }
        leftText = field.value();
        leftFolder = folder();
    }

    Fl_File_Chooser& chooser;
    Fl_File_Input& field;
    Fl_Callback* toolkitCallback;  // the toolkit's handler of the field
    void* toolkitData;
    std::string base;        // the folder a relative name in the field is relative to
    std::string leftText;    // the field's text as the last edit left it
    std::string leftFolder;  // the chooser's folder then
    bool inHandler = false;  // the toolkit's handler is running
};

}  // namespace

namespace {

// One chooser for the program's life, as fl_file_chooser() keeps one.
Fl_File_Chooser* chooser = nullptr;
TypedNameField* field = nullptr;
std::string chosen;

}  // namespace

void resetFileChooser() {
    delete field;
    delete chooser;
    field = nullptr;
    chooser = nullptr;
    chosen.clear();
}

const char* chooseFile(const char* message, const char* pattern) {
    if (!chooser) {
        chooser = new Fl_File_Chooser(".", pattern, Fl_File_Chooser::CREATE, message);
        field = new TypedNameField(*chooser);
    } else {
        // As fl_file_chooser() does with no preset name: the same pattern
        // keeps the last name; another one keeps only its folder.
        chooser->type(Fl_File_Chooser::CREATE);
        const char* before = chooser->filter();
        const bool samePattern = std::strcmp(before ? before : "", pattern ? pattern : "") == 0;
        chooser->filter(pattern);
        chooser->label(message);
        if (!samePattern && chooser->value()) {
            std::string folder = chooser->value();
            const std::string::size_type slash = folder.rfind('/');
            if (slash != std::string::npos) folder.erase(slash == 0 ? 1 : slash);
            chooser->value(folder.c_str());
        }
    }
    // fl_file_chooser() sets the OK button's label on every call, which
    // also fits the button to it: the same button, the same look.
    chooser->ok_label(chooser->ok_label());
    chooser->show();
    field->shown();
    while (chooser->shown()) Fl::wait();
    const char* name = chooser->value();
    if (!name) return nullptr;
    chosen = field->absolute(name);
    // A relative name confirmed with OK: the chooser keeps the whole path
    // for next time, as it does for a name confirmed with Return.
    if (chosen != name) chooser->value(chosen.c_str());
    return chosen.c_str();
}

bool replacesAFile(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::string replaceQuestion(const char* path) {
    std::string text = "Replace ";
    for (const char* c = path; *c; ++c) {
        if (*c == '@') text += '@';
        text += *c;
    }
    return text + "?";
}

const char* chooseSaveFile(const char* message, const char* pattern) {
    const char* path = chooseFile(message, pattern);
    if (!path || !replacesAFile(path)) return path;
    const std::string question = replaceQuestion(path);
    // "%s": the text is shown as it is, however long, never read as a format
    const int answer = fl_choice("%s", "Cancel", "Replace", nullptr, question.c_str());
    return answer == 1 ? path : nullptr;
}
