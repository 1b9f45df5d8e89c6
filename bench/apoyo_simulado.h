// The stand-in backend as a child process of a benchmark, with a fresh folder and the demo data;
// it stops when its standard input closes.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"

extern char** environ;

namespace vantel::banco {

class Simulado {
 public:
  Simulado() {
    char plantilla[] = "/tmp/vantel-banco-XXXXXX";
    if (!::mkdtemp(plantilla)) std::abort();
    carpeta_ = plantilla;
    std::string binario = std::string(VANTEL_CARPETA_BUILD) + "/tools/servidor-simulado/servidor-simulado";
    std::vector<std::string> args = {binario, "--datos", carpeta_ + "/datos", "--sembrar", "demo"};
    int entrada[2], salida[2];
    if (::pipe2(entrada, O_CLOEXEC) != 0 || ::pipe2(salida, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    posix_spawn_file_actions_adddup2(&a, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&a, salida[1], 1);
    posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &a, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&a);
    ::close(entrada[0]);
    ::close(salida[1]);
    entrada_ = entrada[1];
    std::string linea;
    char c;
    while (::read(salida[0], &c, 1) == 1 && c != '\n') linea += c;
    ::close(salida[0]);
    auto j = leer_json(linea);
    if (!j || !j->contains("url")) std::abort();
    url_ = (*j)["url"].get<std::string>();
  }
  ~Simulado() {
    ::close(entrada_);
    int estado = 0;
    ::waitpid(pid_, &estado, 0);
    std::error_code ec;
    std::filesystem::remove_all(carpeta_, ec);
  }
  const std::string& url() const { return url_; }

 private:
  std::string carpeta_, url_;
  pid_t pid_ = -1;
  int entrada_ = -1;
};

}  // namespace vantel::banco
