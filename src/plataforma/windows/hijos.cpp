// Child processes with captured output: no console window, only the pipes inherited, and the
// whole tree it starts in a job object, so a child past its limit is ended with its descendants.
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <map>
#include <memory>

#include "plataforma/plataforma.h"
#include "plataforma/windows/ancho.h"
#include "plataforma/windows/linea_de_ordenes.h"

namespace vantel::plataforma {

namespace {

using reloj = std::chrono::steady_clock;

// One output stream, read to its end by a thread of its own (a pipe cannot be waited on).
struct Flujo {
  Manija lectura;
  std::string bytes;
  Manija hilo;
  std::atomic<bool> terminado{false};
};

DWORD WINAPI leer_hasta_el_fin(void* p) {
  auto* f = static_cast<Flujo*>(p);
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(f->lectura.get(), buffer, sizeof buffer, &n, nullptr)) {
      // Cancelled: the stream did not end, it was given up.
      if (GetLastError() != ERROR_OPERATION_ABORTED) f->terminado = true;
      return 0;
    }
    if (n == 0) break;
    f->bytes.append(buffer, n);
  }
  f->terminado = true;
  return 0;
}

// The variable names of Windows are case-blind; the block is sorted as the system keeps it.
std::wstring bloque_de_entorno(const std::vector<std::pair<std::string, std::string>>& agregados) {
  struct SinMayusculas {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                          [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    }
  };
  std::map<std::wstring, std::wstring, SinMayusculas> variables;
  std::vector<std::wstring> ocultas;  // "=C:=C:\..." entries keep their place first
  if (wchar_t* propio = GetEnvironmentStringsW()) {
    for (const wchar_t* v = propio; *v; v += wcslen(v) + 1) {
      std::wstring par(v);
      auto igual = par.find(L'=', 1);
      if (par.front() == L'=' || igual == std::wstring::npos) {
        ocultas.push_back(par);
        continue;
      }
      variables[par.substr(0, igual)] = par.substr(igual + 1);
    }
    FreeEnvironmentStringsW(propio);
  }
  for (const auto& [nombre, valor] : agregados) variables[a_ancho(nombre)] = a_ancho(valor);
  std::wstring bloque;
  for (const auto& o : ocultas) bloque += o + L'\0';
  for (const auto& [n, v] : variables) bloque += n + L'=' + v + L'\0';
  bloque.push_back(L'\0');
  return bloque;
}

bool tuberia(Manija& lectura, Manija& escritura) {
  SECURITY_ATTRIBUTES heredable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(lectura.direccion(), escritura.direccion(), &heredable, 0)) return false;
  // Only the child's end is inherited.
  SetHandleInformation(lectura.get(), HANDLE_FLAG_INHERIT, 0);
  return true;
}

DWORD milisegundos_hasta(reloj::time_point fin) {
  auto falta = std::chrono::ceil<std::chrono::milliseconds>(fin - reloj::now()).count();
  if (falta <= 0) return 0;
  return falta > 1'000'000'000 ? 1'000'000'000u : static_cast<DWORD>(falta);
}

FalloProceso fallo(bool al_lanzar) { return FalloProceso{al_lanzar, texto_de_error_windows(GetLastError())}; }

}  // namespace

void esperar_hijos_sin_pidfd(bool) {}

Resultado<FinProceso, FalloProceso> ejecutar_proceso(
    const std::string& programa, const std::vector<std::string>& argumentos,
    const std::vector<std::pair<std::string, std::string>>& entorno, std::chrono::milliseconds limite,
    std::chrono::milliseconds gracia) {
  auto ruta = buscar_en_path(programa);
  if (!ruta) return unexpected(FalloProceso{true, texto_de_error_windows(ERROR_FILE_NOT_FOUND)});

  auto salida = std::make_shared<Flujo>();
  auto errores = std::make_shared<Flujo>();
  Manija escritura_salida, escritura_errores;
  if (!tuberia(salida->lectura, escritura_salida) || !tuberia(errores->lectura, escritura_errores))
    return unexpected(fallo(true));
  SECURITY_ATTRIBUTES heredable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Manija nulo(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &heredable, OPEN_EXISTING, 0, nullptr));
  if (!nulo.valida()) return unexpected(fallo(true));

  // Runs start from many threads at once: the child inherits these three handles and no other.
  HANDLE heredados[3] = {nulo.get(), escritura_salida.get(), escritura_errores.get()};
  SIZE_T tamano = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &tamano);
  std::vector<unsigned char> memoria(tamano);
  auto* atributos = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memoria.data());
  if (!InitializeProcThreadAttributeList(atributos, 1, 0, &tamano)) return unexpected(fallo(true));
  UpdateProcThreadAttribute(atributos, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, heredados, sizeof heredados, nullptr,
                            nullptr);
  STARTUPINFOEXW inicio{};
  inicio.StartupInfo.cb = sizeof inicio;
  inicio.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  inicio.StartupInfo.hStdInput = nulo.get();
  inicio.StartupInfo.hStdOutput = escritura_salida.get();
  inicio.StartupInfo.hStdError = escritura_errores.get();
  inicio.lpAttributeList = atributos;

  // The job holds the child and all it starts; a server the child leaves running (adb's) may
  // break away and outlive it.
  Manija trabajo(CreateJobObjectW(nullptr, nullptr));
  if (trabajo.valida()) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
    limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    SetInformationJobObject(trabajo.get(), JobObjectExtendedLimitInformation, &limites, sizeof limites);
  }

  std::wstring linea = linea_de_ordenes(ruta->native(), argumentos);
  std::wstring bloque = bloque_de_entorno(entorno);
  PROCESS_INFORMATION proceso{};
  BOOL creado = CreateProcessW(ruta->c_str(), linea.data(), nullptr, nullptr, TRUE,
                               CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                                   EXTENDED_STARTUPINFO_PRESENT,
                               bloque.data(), nullptr, &inicio.StartupInfo, &proceso);
  DeleteProcThreadAttributeList(atributos);
  if (!creado) return unexpected(fallo(true));
  Manija hijo(proceso.hProcess);
  Manija hilo_hijo(proceso.hThread);
  bool en_trabajo = trabajo.valida() && AssignProcessToJobObject(trabajo.get(), hijo.get());
  ResumeThread(hilo_hijo.get());
  // Only the child holds the writing ends now; our copies would keep the streams from ending.
  escritura_salida.cerrar();
  escritura_errores.cerrar();
  nulo.cerrar();

  auto terminar = [&] {
    if (en_trabajo) TerminateJobObject(trabajo.get(), 1);
    TerminateProcess(hijo.get(), 1);
    WaitForSingleObject(hijo.get(), INFINITE);
  };
  for (auto* f : {salida.get(), errores.get()}) {
    // The thread keeps its stream alive however long it blocks.
    auto* propio = new std::shared_ptr<Flujo>(f == salida.get() ? salida : errores);
    HANDLE h = CreateThread(
        nullptr, 128 * 1024,
        [](void* p) -> DWORD {
          auto* s = static_cast<std::shared_ptr<Flujo>*>(p);
          DWORD r = leer_hasta_el_fin(s->get());
          delete s;
          return r;
        },
        propio, 0, nullptr);
    if (h == nullptr) {
      delete propio;
      DWORD e = GetLastError();
      terminar();
      return unexpected(FalloProceso{false, texto_de_error_windows(e)});
    }
    *f->hilo.direccion() = h;
  }

  DWORD espera = WaitForSingleObject(hijo.get(), static_cast<DWORD>(std::min<long long>(limite.count(), 0x7fffffff)));
  if (espera == WAIT_FAILED) {
    DWORD e = GetLastError();
    terminar();
    return unexpected(FalloProceso{false, texto_de_error_windows(e)});
  }
  auto acabar_lectores = [&](reloj::time_point corte) {
    for (auto* f : {salida.get(), errores.get()}) {
      if (WaitForSingleObject(f->hilo.get(), milisegundos_hasta(corte)) == WAIT_TIMEOUT) {
        // A process the child left behind keeps the stream open: the read is cancelled.
        CancelSynchronousIo(f->hilo.get());
      }
    }
  };
  if (espera == WAIT_TIMEOUT) {
    terminar();
    acabar_lectores(reloj::now());
    return FinProceso{ProcesoVencido{}};
  }
  DWORD codigo = 0;
  if (!GetExitCodeProcess(hijo.get(), &codigo)) return unexpected(fallo(false));

  acabar_lectores(reloj::now() + gracia);
  SalidaProceso fin;
  fin.codigo = static_cast<int>(codigo);
  // A stream is only taken once its reader has finished with it.
  if (salida->terminado && WaitForSingleObject(salida->hilo.get(), 0) == WAIT_OBJECT_0) fin.salida = std::move(salida->bytes);
  if (errores->terminado && WaitForSingleObject(errores->hilo.get(), 0) == WAIT_OBJECT_0)
    fin.errores = std::move(errores->bytes);
  return FinProceso{std::move(fin)};
}

}  // namespace vantel::plataforma
