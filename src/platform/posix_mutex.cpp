// Recursive mutexes on pthreads.
#include <pthread.h>

#include <cstdlib>

#include "platform/vemo.h"

// Heap-allocated locks, from create to close; a thread may relock one it holds, and others get in
// only after as many unlocks.
struct vemo_mutex {
  pthread_mutex_t mutex;
};

vemo_mutex *vemo_mutex_create(void) {
  vemo_mutex *m = (vemo_mutex *)malloc(sizeof *m);
  if (!m) return nullptr;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  int rc = pthread_mutex_init(&m->mutex, &attr);
  // The initialised mutex no longer needs the attributes, so success and failure both drop them
  // here.
  pthread_mutexattr_destroy(&attr);
  if (rc != 0) {
    free(m);
    return nullptr;
  }
  return m;
}

// Yields 0 for null or a pthread error, else 1.
int vemo_mutex_lock(vemo_mutex *m) { return m && pthread_mutex_lock(&m->mutex) == 0; }

void vemo_mutex_unlock(vemo_mutex *m) {
  if (m) pthread_mutex_unlock(&m->mutex);
}

// No thread may still hold or await the mutex.
void vemo_mutex_close(vemo_mutex *m) {
  if (!m) return;
  pthread_mutex_destroy(&m->mutex);
  free(m);
}
