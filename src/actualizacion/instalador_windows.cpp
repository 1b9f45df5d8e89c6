// The update's last step on Windows: the downloaded installer (its signature already checked)
// runs in passive mode over the installation this program runs from, and this program waits for
// it. The installer moves each installed file aside as "<name>.viejo" before putting the new one
// in place and puts them back itself when it fails; an installer that ends badly or is cut short
// has its work undone here too, so the installation stays the one this program is.
#include <windows.h>

#include <chrono>
#include <string>

#include "actualizacion/instalacion.h"
#include "plataforma/windows/ancho.h"
#include "plataforma/windows/linea_de_ordenes.h"

namespace vantel::actualizacion {

namespace fs = std::filesystem;

namespace {

// Asks nothing and shows its progress (the installer's own switch).
constexpr const char* modo_pasivo = "/PASIVO";
// An installer that has not ended by then is taken as failed.
constexpr DWORD tiempo_del_instalador_ms = 10 * 60 * 1000;

// The files of the installation as they are now, the program's first; leftovers of the
// installer's own work (".viejo", its staging folder) and the uninstaller are not the program's.
std::vector<fs::path> archivos_instalados(const fs::path& instalado) {
  std::vector<fs::path> r{instalado};
  std::error_code ec;
  fs::recursive_directory_iterator i(instalado.parent_path(), fs::directory_options::skip_permission_denied, ec), fin;
  for (; !ec && i != fin; i.increment(ec)) {
    const fs::path& p = i->path();
    std::wstring nombre = p.filename().native();
    if (i->is_directory(ec)) {
      if (!nombre.empty() && nombre.front() == L'.') i.disable_recursion_pending();
      continue;
    }
    if (nombre.ends_with(L".viejo") || nombre.ends_with(L".descartado") || nombre == L"desinstalar.exe" ||
        (!nombre.empty() && nombre.front() == L'.') || fs::equivalent(p, instalado, ec)) {
      continue;
    }
    r.push_back(p);
  }
  return r;
}

}  // namespace

Resultado<plataforma::ProgramaRetenido> instalar_descargado(const fs::path& descargado, const fs::path& carpeta,
                                                             const Ajustes& ajustes) {
  const fs::path& instalado = ajustes.instalado;
  std::error_code ec;
  if (!fs::is_regular_file(instalado, ec)) return unexpected("no se encuentra el programa instalado: " + instalado.string());
  // Windows starts a program by its name's ending.
  fs::path instalador = carpeta / L"vantel-instalador.exe";
  if (!MoveFileExW(descargado.c_str(), instalador.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return unexpected("no se pudo preparar el instalador: " + plataforma::texto_de_error_windows(GetLastError()));
  }
  auto anterior = plataforma::ProgramaRetenido::retener(archivos_instalados(instalado));
  if (!anterior) return unexpected("no se pudo leer la instalación: " + anterior.error());

  // The folder goes last and unquoted, as the installer reads it.
  std::wstring linea = plataforma::linea_de_ordenes(instalador.native(), {modo_pasivo});
  linea += L" /D=" + instalado.parent_path().native();
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  // Nothing is inherited: the headless protocol's streams stay this program's.
  if (!CreateProcessW(instalador.c_str(), linea.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                      carpeta.c_str(), &inicio, &proceso)) {
    return unexpected("no se pudo iniciar el instalador: " + plataforma::texto_de_error_windows(GetLastError()));
  }
  plataforma::Manija hilo(proceso.hThread), instalando(proceso.hProcess);
  DWORD espera = WaitForSingleObject(instalando.get(), tiempo_del_instalador_ms);
  DWORD codigo = 1;
  if (espera != WAIT_OBJECT_0) {
    TerminateProcess(instalando.get(), 1);
    WaitForSingleObject(instalando.get(), 5000);
  } else {
    GetExitCodeProcess(instalando.get(), &codigo);
  }
  if (codigo != 0) {
    std::string error = espera != WAIT_OBJECT_0 ? "el instalador no terminó a tiempo"
                                                : "el instalador terminó con el código " + std::to_string(codigo);
    if (auto d = anterior->devolver(); !d) error += "; no se pudo volver a la versión anterior: " + d.error();
    return unexpected(error);
  }
  return std::move(*anterior);
}

}  // namespace vantel::actualizacion
