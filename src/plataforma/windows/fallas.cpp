// Fatal faults on Windows: an exception nobody handles (access violation, stack overflow,
// illegal instruction, division by zero) and abort()'s SIGABRT. After the last word the previous
// filter or handler takes over, so the process ends as it would have.
#include <atomic>
#include <csignal>
#include <mutex>

#include "plataforma/fallas.h"
#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

namespace {

std::atomic<AvisoDeFallaFatal> aviso_actual{nullptr};
std::atomic<bool> ya_avisado{false};
LPTOP_LEVEL_EXCEPTION_FILTER filtro_previo = nullptr;
void (*abort_previo)(int) = SIG_DFL;

void avisar(const char* nombre) {
  if (ya_avisado.exchange(true)) return;
  if (AvisoDeFallaFatal aviso = aviso_actual.load()) aviso(nombre);
}

// The names the journal uses on every system.
const char* nombre_de(DWORD codigo) {
  switch (codigo) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_IN_PAGE_ERROR:
      return "SIGSEGV";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      return "SIGILL";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
      return "SIGFPE";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "SIGBUS";
    default:
      return nullptr;
  }
}

LONG WINAPI al_fallar(EXCEPTION_POINTERS* p) {
  if (const char* n = p && p->ExceptionRecord ? nombre_de(p->ExceptionRecord->ExceptionCode) : nullptr) avisar(n);
  return filtro_previo ? filtro_previo(p) : EXCEPTION_CONTINUE_SEARCH;
}

void al_abortar(int numero) {
  avisar("SIGABRT");
  std::signal(numero, abort_previo);
  std::raise(numero);
}

}  // namespace

void capturar_fallas_fatales(AvisoDeFallaFatal aviso) {
  aviso_actual.store(aviso);
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    // Room for the filter to run after a stack overflow on this thread.
    ULONG reserva = 64 * 1024;
    SetThreadStackGuarantee(&reserva);
    filtro_previo = SetUnhandledExceptionFilter(al_fallar);
    abort_previo = std::signal(SIGABRT, al_abortar);
    if (abort_previo == SIG_ERR) abort_previo = SIG_DFL;
  });
}

bool agregar_de_una_vez(const char* ruta, const char* datos, std::size_t n) noexcept {
  // No allocation: the path is converted into a buffer on the stack.
  wchar_t ancha[1024];
  int largo = MultiByteToWideChar(CP_UTF8, 0, ruta, -1, ancha, 1024);
  if (largo <= 0) return false;
  HANDLE f = CreateFileW(ancha, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD escrito = 0;
  BOOL ok = WriteFile(f, datos, static_cast<DWORD>(n), &escrito, nullptr);
  CloseHandle(f);
  return ok && escrito == n;
}

std::int64_t milisegundos_unix_en_falla() noexcept {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  // 100 ns units since 1601-01-01.
  constexpr std::uint64_t desde_1601 = 116444736000000000ull;
  if (t.QuadPart < desde_1601) return 0;
  return static_cast<std::int64_t>((t.QuadPart - desde_1601) / 10000);
}

}  // namespace vantel::plataforma
