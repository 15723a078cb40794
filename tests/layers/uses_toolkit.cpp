// A source that uses the toolkit, built with a layer's settings: it must not
// build in a layer below the view.
#include <FL/Fl.H>

int probeToolkit() { return Fl::w(); }
