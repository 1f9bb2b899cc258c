#!/bin/sh
# Runs a display test program on the run's X server (test.sh starts one for the whole
# ctest run), or on a virtual server of its own when there is none. Drawing is Mesa's
# software OpenGL either way; the server must not reset between clients.
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa's shader-cache writer thread can still be running at exit, where it trips the
# leak checker; the tests gain nothing from a cache.
export MESA_SHADER_CACHE_DISABLE=true
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$@"
