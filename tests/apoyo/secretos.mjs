// The page's and the window's tests' side of the secrets sweep at the end of scripts/pruebas
// (scripts/revisar-secretos). The same three calls as tests/apoyo/secretos.h of the C++ tests:
//
//   secreto(tipo, valor)                 registers a secret a test hands to the program, the page
//                                        or the stand-in, or reads from them (a password it types,
//                                        a TOTP secret or recovery code it reads off the screen, a
//                                        journal credential); returns `valor`, so
//                                        `const clave = secreto('clave', 'harina-2026')`.
//                                        8 bytes or more (the sweep cannot search shorter ones).
//   barridoActivo()                      true while a sweep runs: a test then leaves the folders
//                                        its program wrote (scripts/pruebas removes them).
//   guardarParaElBarrido(nombre, datos)  leaves a capture (a standard stream, the page's console,
//                                        a download) for the sweep.
//   archivoParaElBarrido(nombre)         the path of a new capture file, for a stream written as it
//                                        comes (a child's stderr), or null without a sweep.
//
// Without a sweep (VANTEL_SECRETOS_DE_PRUEBA unset) registering and saving do nothing.
// The stand-in backend registers by itself every token, pass, ticket, mail code, TOTP secret,
// recovery code and password it hands out or accepts (tools/servidor-simulado/README.md); its
// launcher (tests/apoyo/servidor-simulado.mjs) captures its stderr, and the benches
// (desktop/navegador/banco.mjs, tests/ventana/webdriver.mjs) the program's, the page's console and
// the downloads: a test only registers what it makes up or reads itself. The demo accounts' password `vantel-demo`, the demo TOTP secret and DEMO-000x
// codes are public (README, the stand-in's banner) and part of every demo e-mail address, so
// they are never registered.
import { appendFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const lista = () => process.env.VANTEL_SECRETOS_DE_PRUEBA || '';
const salidas = () => process.env.VANTEL_SALIDAS_DE_PRUEBA || '';

export function secreto(tipo, valor) {
  if (lista() && typeof valor === 'string' && valor !== '') {
    // One write per line on a file opened for appending: lines of several processes never mix.
    appendFileSync(lista(), `${tipo}\t${valor}\n`, { mode: 0o600 });
  }
  return valor;
}

export const barridoActivo = () => lista() !== '';

let siguiente = 0;
export function archivoParaElBarrido(nombre) {
  const carpeta = salidas();
  if (!carpeta) return null;
  mkdirSync(carpeta, { recursive: true });
  return path.join(carpeta, `${process.pid}-${siguiente++}-${nombre.replace(/[^\w.-]/g, '_')}`);
}

export function guardarParaElBarrido(nombre, datos) {
  const archivo = archivoParaElBarrido(nombre);
  if (archivo) writeFileSync(archivo, datos, { mode: 0o600 });
}
