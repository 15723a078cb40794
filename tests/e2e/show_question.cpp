// The toolkit's question as the viewer asks it, with the text given: before
// a save replaces a file (Cancel and Replace), or with the buttons given
// (Exit's Cancel, Save and Don't Save). The end-to-end flows compare the
// viewer's question with this one, pixel for pixel, and click its buttons
// where this one has them. Prints "<label> <x> <y>" (the centre of each
// button, in the window) on standard output once shown, and the answer when
// it ends.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <cstdio>

namespace {

void printButtons(void*) {
    Fl_Window* dialog = Fl::modal();
    if (!dialog || !dialog->shown()) {
        Fl::repeat_timeout(0.01, printButtons);
        return;
    }
    for (int i = 0; i < dialog->children(); ++i) {
        Fl_Widget* child = dialog->child(i);
        if (child->visible() && dynamic_cast<Fl_Button*>(child))
            std::printf("%s %d %d\n", child->label(), child->x() + child->w() / 2, child->y() + child->h() / 2);
    }
    std::printf("shown\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: show_question TEXT [BUTTON0 BUTTON1 BUTTON2]\n");
        return 2;
    }
    Fl::visual(FL_DOUBLE);  // as the viewer
    Fl::add_timeout(0.01, printButtons);
    const int answer = argc == 5 ? fl_choice("%s", argv[2], argv[3], argv[4], argv[1])
                                 : fl_choice("%s", "Cancel", "Replace", nullptr, argv[1]);
    std::printf("answer %d\n", answer);
    return 0;
}
