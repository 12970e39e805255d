/* first_frame PROGRAM [ARGS...]: starts PROGRAM on the X display and prints
 * the time from the start to its first drawn frame (the first damage to the
 * first top-level window it maps) and its peak memory, a moment later. */

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: first_frame PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  int damage_event, damage_error;
  if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "first_frame: no X display with the DAMAGE extension\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  double shown = -1;
  while (shown < 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      XDamageCreate(display, event.xmap.window, XDamageReportNonEmpty);
    } else if (event.type == damage_event + XDamageNotify) {
      shown = Now() - start;
    }
  }
  usleep(300000);
  kill(child, SIGTERM);
  int status;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  printf("first frame %.1f ms, peak memory %ld KiB\n", shown * 1000, usage.ru_maxrss);
  return 0;
}
