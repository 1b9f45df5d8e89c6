// The update's last step on Windows: the downloaded installer (its signature already checked)
// runs in passive mode over the installation this program runs from, and this program waits for
// it. The installer moves each installed file aside as "<name>.viejo" before putting the new one
// in place and puts them back itself when it fails; an installer that ends badly or is cut short
// has its work undone here too, so the installation stays the one this program is. The files the
// installation had are recorded in the update's folder first: the new version can still be
// undone from that record (`devolver_paquete`) until the folder goes.
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "actualizacion/instalacion.h"
#include "plataforma/actualizacion.h"
#include "plataforma/archivos.h"
#include "plataforma/windows/ancho.h"
#include "plataforma/windows/linea_de_ordenes.h"

namespace vantel::actualizacion {

namespace fs = std::filesystem;

namespace {

// The installer's name in the update's folder (Windows starts a program by its name's ending),
// and the record of the installation's files beside it.
constexpr const wchar_t* nombre_del_instalador = L"vantel-instalador.exe";
constexpr const wchar_t* nombre_del_registro = L".instalados";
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

// The record, whole or not at all: each file's path relative to the installation's folder.
Hecho anotar_instalados(const fs::path& carpeta, const fs::path& instalado) {
  std::string lista;
  for (const fs::path& p : archivos_instalados(instalado)) {
    lista += plataforma::de_ancho(p.lexically_relative(instalado.parent_path()).native()) + "\n";
  }
  auto a = plataforma::ArchivoEnCurso::crear(carpeta, ".instalados-");
  if (!a) return unexpected(a.error());
  if (auto e = a->escribir(lista.data(), lista.size()); !e) return e;
  if (auto t = a->terminar(); !t) return t;
  if (auto m = plataforma::reemplazar_archivo(a->ruta(), carpeta / nombre_del_registro); !m) return m;
  a->conservar();
  return {};
}

Hecho mover(const Reemplazo& reemplazar, const fs::path& desde, const fs::path& hacia) {
  return reemplazar ? reemplazar(desde, hacia) : plataforma::reemplazar_archivo(desde, hacia);
}

}  // namespace

Resultado<void, FalloAlColocar> instalar_descargado(const fs::path& descargado, const fs::path& carpeta,
                                                    const Ajustes& ajustes) {
  auto fallo = [](std::string texto) { return unexpected(FalloAlColocar{std::move(texto), true}); };
  const fs::path& instalado = ajustes.instalado;
  std::error_code ec;
  if (!fs::is_regular_file(instalado, ec)) return fallo("no se encuentra el programa instalado: " + instalado.string());
  fs::path instalador = carpeta / nombre_del_instalador;
  if (!MoveFileExW(descargado.c_str(), instalador.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return fallo("no se pudo preparar el instalador: " + plataforma::texto_de_error_windows(GetLastError()));
  }
  if (auto a = anotar_instalados(carpeta, instalado); !a) return fallo("no se pudo leer la instalación: " + a.error());

  // The folder goes last and unquoted, as the installer reads it.
  std::wstring linea = plataforma::linea_de_ordenes(instalador.native(), {modo_pasivo});
  linea += L" /D=" + instalado.parent_path().native();
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  // Nothing is inherited: the headless protocol's streams stay this program's.
  if (!CreateProcessW(instalador.c_str(), linea.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                      carpeta.c_str(), &inicio, &proceso)) {
    return fallo("no se pudo iniciar el instalador: " + plataforma::texto_de_error_windows(GetLastError()));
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
  if (codigo == 0) return {};
  FalloAlColocar f{espera != WAIT_OBJECT_0 ? "el instalador no terminó a tiempo"
                                           : "el instalador terminó con el código " + std::to_string(codigo),
                   true};
  if (auto d = devolver_paquete(carpeta, instalado, ajustes.reemplazar); !d) {
    f.texto += "; no se pudo volver a la versión anterior: " + d.error();
    f.devuelto = false;
  }
  return unexpected(std::move(f));
}

Hecho devolver_paquete(const fs::path& carpeta, const fs::path& instalado, const Reemplazo& reemplazar) {
  std::ifstream registro(carpeta / nombre_del_registro, std::ios::binary);
  if (!registro) return unexpected(std::string("la actualizacion no dejo su registro"));
  // Every file is tried, so one that cannot be put back does not keep the others new; the
  // program's own file comes first in the record.
  Hecho resultado;
  for (std::string linea; std::getline(registro, linea);) {
    if (linea.empty()) continue;
    fs::path ruta = instalado.parent_path() / plataforma::ruta_de(linea);
    fs::path viejo(ruta.native() + L".viejo");
    if (GetFileAttributesW(viejo.c_str()) == INVALID_FILE_ATTRIBUTES) continue;  // not replaced
    // The new file may be the running program: moved aside first, it can be replaced.
    fs::path nuevo(ruta.native() + L".descartado");
    DeleteFileW(nuevo.c_str());
    MoveFileExW(ruta.c_str(), nuevo.c_str(), MOVEFILE_REPLACE_EXISTING);
    Hecho d = mover(reemplazar, viejo, ruta);
    if (!d) MoveFileExW(nuevo.c_str(), ruta.c_str(), MOVEFILE_REPLACE_EXISTING);
    else DeleteFileW(nuevo.c_str());
    if (!d && resultado) resultado = unexpected(ruta.filename().string() + ": " + d.error());
  }
  return resultado;
}

// A restart ends the old process as an exec would, without its destructors, so the folder of the
// update that brought this version is left to this start; so is the folder of a program killed
// while its installer ran (the installer completes or undoes its own work). Each goes now, unless
// its installer still runs from it. The program's own file is never put back here.
Resultado<bool> terminar_actualizacion_interrumpida(const fs::path& instalado) {
  const std::wstring prefijo = L"." + instalado.filename().native() + L".nueva-";
  std::vector<fs::path> dejadas;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(instalado.parent_path(), ec)) {
    std::error_code ec_tipo;
    if (e.path().filename().native().starts_with(prefijo) && e.is_directory(ec_tipo)) dejadas.push_back(e.path());
  }
  if (ec) return unexpected("no se pudo leer la carpeta del programa: " + ec.message());
  for (const fs::path& dejada : dejadas) {
    fs::path instalador = dejada / nombre_del_instalador;
    if (!DeleteFileW(instalador.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) continue;
    std::error_code ec_borrar;
    fs::remove_all(dejada, ec_borrar);
  }
  return false;
}

}  // namespace vantel::actualizacion
