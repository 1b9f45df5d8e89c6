// What every program this one starts gets, whoever starts it: no descriptor of ours beyond the
// standard three (libraries do not always mark theirs close-on-exec, and a child would keep
// another run's pipe or a kept-alive socket open), and a clean signal state (no blocked signals,
// SIGPIPE at its default even where this process ignores it).
#pragma once
#include <spawn.h>

namespace vantel::plataforma {

// Adds that to spawn actions and attributes already initialised; `banderas` are further
// POSIX_SPAWN_* flags (e.g. POSIX_SPAWN_SETSID).
void preparar_hijo_limpio(posix_spawn_file_actions_t& acciones, posix_spawnattr_t& atributos, short banderas = 0);

}  // namespace vantel::plataforma
