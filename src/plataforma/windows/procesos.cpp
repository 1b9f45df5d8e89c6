// Programs started and not waited for, the default program, the file manager, the system random
// generator and threads with a chosen stack.
#include "plataforma/windows/ancho.h"

#include <bcrypt.h>
#include <shellapi.h>

#include <cerrno>
#include <cstring>

#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"
#include "plataforma/windows/linea_de_ordenes.h"

namespace vantel::plataforma {

std::string texto_de_error(int numero) {
  const char* t = std::strerror(numero);
  return t ? std::string(t) : std::string("error ") + std::to_string(numero);
}

Hecho lanzar_sin_esperar(const fs::path& programa, const std::vector<std::string>& argumentos) {
  std::wstring linea = linea_de_ordenes(programa.native(), argumentos);
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  // No handle of ours goes along; a console program gets no window and outlives our console.
  if (!CreateProcessW(programa.c_str(), linea.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                      &inicio, &proceso))
    return unexpected(texto_de_error_windows(GetLastError()));
  CloseHandle(proceso.hThread);
  CloseHandle(proceso.hProcess);
  return {};
}

Hecho abrir_con_programa_predeterminado(std::string_view direccion) {
  std::wstring d = a_ancho(direccion);
  auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", d.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are errors; those below are the system's own codes.
  if (r <= 32) return unexpected(texto_de_error_windows(r == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION
                                                                             : static_cast<DWORD>(r)));
  return {};
}

std::string direccion_de_archivo(const fs::path& ruta) {
  static constexpr char cifras[] = "0123456789ABCDEF";
  // "C:/x" becomes "file:///C:/x"; a path from the drive's root ("/x") already has its slash.
  std::string generica = ruta.generic_string();
  std::string r = generica.starts_with('/') ? "file://" : "file:///";
  for (std::size_t i = 0; i < generica.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(generica[i]);
    // The drive's colon stays as it is ("C:"), as file addresses on Windows write it.
    bool unidad = c == ':' && i == 1;
    bool libre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || c == '/' || unidad;
    if (libre) {
      r.push_back(static_cast<char>(c));
    } else {
      r.push_back('%');
      r.push_back(cifras[c >> 4]);
      r.push_back(cifras[c & 15]);
    }
  }
  return r;
}

Hecho mostrar_en_carpeta(const fs::path& archivo) {
  // explorer selects the file in its folder: one argument "/select,<file>", quoted as it expects.
  wchar_t windows[MAX_PATH] = {};
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  fs::path explorer = (n > 0 && n < MAX_PATH) ? fs::path(windows) / L"explorer.exe" : fs::path(L"explorer.exe");
  std::error_code ec;
  fs::path absoluto = fs::absolute(archivo, ec);
  std::wstring linea = L"\"" + explorer.native() + L"\" /select,\"" + absoluto.make_preferred().native() + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  if (!CreateProcessW(explorer.c_str(), linea.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                      nullptr, &inicio, &proceso))
    return abrir_con_programa_predeterminado(archivo.parent_path().string());
  CloseHandle(proceso.hThread);
  CloseHandle(proceso.hProcess);
  return {};
}

Resultado<std::vector<unsigned char>> bytes_aleatorios(std::size_t cuantos) {
  std::vector<unsigned char> b(cuantos);
  std::size_t hechos = 0;
  while (hechos < cuantos) {
    ULONG pedir = static_cast<ULONG>(std::min<std::size_t>(cuantos - hechos, 1u << 20));
    NTSTATUS s = BCryptGenRandom(nullptr, b.data() + hechos, pedir, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (s < 0) return unexpected(std::string("BCryptGenRandom falló (") + std::to_string(s) + ")");
    hechos += pedir;
  }
  return b;
}

bool ejecutar_con_pila(std::size_t bytes, const std::function<void()>& trabajo) {
  auto* copia = new std::function<void()>(trabajo);
  HANDLE hilo = CreateThread(
      nullptr, bytes,
      [](void* p) -> DWORD {
        auto* f = static_cast<std::function<void()>*>(p);
        (*f)();
        delete f;
        return 0;
      },
      copia, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (hilo == nullptr) {
    delete copia;
    return false;
  }
  WaitForSingleObject(hilo, INFINITE);
  CloseHandle(hilo);
  return true;
}

}  // namespace vantel::plataforma
