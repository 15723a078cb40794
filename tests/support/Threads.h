// Test support: the threads of this process, to show that work started on
// threads of its own has joined them all.
#pragma once

int processThreadCount();  // the entries of /proc/self/task: every thread of the process now
