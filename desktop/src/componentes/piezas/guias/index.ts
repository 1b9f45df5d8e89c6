/**
 * Brand guides: what the enrollment guide shows for each family of Android skins, and the
 * phone picture that draws it.
 *
 * Choosing
 * - `capaDeFabricante(fabricante, versionAndroid?)` → `Capa`: the guide layer of a maker
 *   (Samsung: Android 14 or lower `oneui6`, otherwise, also while the version is unknown, `oneui7`).
 * - `capaEstable(anterior, fabricante, versionAndroid?)`: the same, for a guide already under
 *   way on `anterior`: a Samsung guide keeps its One UI layer when the version turns up later.
 *   Use it whenever the phone's data changes while the guide is open.
 * - `marcoDeModelo(fabricante, modelo)` → `IdMarco`: the phone frame to draw.
 * - `CAPAS`: the twelve layers with their names.
 *
 * Steps
 * - `pasosDeCapa(capa)` / `PASOS[capa]`: the ordered `Paso[]` (factory welcome first, `inicial`
 *   true; then settings; always ending with `08-usb`, `07-permitir-depuracion`, `09-cuentas`).
 *   A step carries `pantalla`, `comprobacion` (`depuracion`, `interruptores-extra`,
 *   `modo-archivos`, `autorizado`, `sin-cuentas` or null), `titulo`, `instruccion`, optional
 *   `variantes`, `queVaAPasar`, `aviso` {titulo, texto}, `repeticiones`, and `ayuda` (list of
 *   {pregunta, respuesta}).
 *
 * Picture
 * - `<DibujoTelefono marco capa pantalla repeticiones? leyenda? class? />` fills the height its
 *   parent gives it and keeps the frame's shape. It fetches `/mockups/marcos/marcos.json`,
 *   `/mockups/pantallas/pantallas.json` and each drawing once per page life; an unknown frame
 *   draws `generico-agujero`, a screen the layer lacks borrows `android`'s, and with neither the
 *   screen is empty; until the data arrives an empty placeholder holds the place.
 * - `precargarCapa(capa, pantallas)`: fetches a layer's drawings ahead (call it when the guide
 *   opens, with `pasosDeCapa(capa).map((p) => p.pantalla)`), so every step switch draws at once.
 * - `leyendaDelTelefono(fabricante, modelo)`: the caption the guide puts under the phone.
 *
 * The drawings themselves are generated at build time by `herramientas/guias/` (see its
 * `generar.ts`): nothing under `/mockups/` is kept in the repository.
 */
export { CAPAS, capaDeFabricante, capaEstable, marcoDeModelo } from './capas.ts';
export type { Capa, DatosCapa, IdMarco } from './capas.ts';
export { MARCOS } from './marcos.ts';
export type { Marco } from './marcos.ts';
export { PASOS, pasosDeCapa } from './pasos.ts';
export type { Aviso, Comprobacion, Paso, Pregunta } from './tipos.ts';
export { DibujoTelefono } from './DibujoTelefono.tsx';
export type { PropsDibujoTelefono } from './DibujoTelefono.tsx';
export { precargarCapa } from './datos.ts';

/** The caption under the guide's phone: its model as the phone names it ("Redmi 13C"), the
 * maker when the model is unknown, or "Teléfono nuevo" when neither is. */
export function leyendaDelTelefono(fabricante?: string | null, modelo?: string | null): string {
  return modelo?.trim() || fabricante?.trim() || 'Teléfono nuevo';
}
