# Sourced (POSIX sh) by the benchmark scripts that open windows. When no display is set, starts
# Xvfb on the first free display from :150 with openbox (window-state code wants a manager),
# exports DISPLAY, and stops both when the sourcing script exits; with a display set it does
# nothing. A script that needs its own EXIT trap calls stop_virtual_display from it.
VIRTUAL_DISPLAY_PIDS=""
stop_virtual_display() {
  [ -n "$VIRTUAL_DISPLAY_PIDS" ] && kill $VIRTUAL_DISPLAY_PIDS 2>/dev/null
  VIRTUAL_DISPLAY_PIDS=""
  return 0
}
if [ -z "${DISPLAY:-}" ]; then
  trap stop_virtual_display EXIT
  virtual_display=150
  while [ -e "/tmp/.X11-unix/X$virtual_display" ] || [ -e "/tmp/.X$virtual_display-lock" ]; do
    virtual_display=$((virtual_display + 1))
  done
  Xvfb ":$virtual_display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  VIRTUAL_DISPLAY_PIDS=$!
  export DISPLAY=":$virtual_display"
  waited=0
  while [ ! -e "/tmp/.X11-unix/X$virtual_display" ] && [ $waited -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
  openbox >/dev/null 2>&1 &
  VIRTUAL_DISPLAY_PIDS="$! $VIRTUAL_DISPLAY_PIDS"
  sleep 0.5
  unset virtual_display waited
fi
