import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createLogger, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

import { guias } from './herramientas/guias/plugin.ts';

const requerir = createRequire(import.meta.url);

// The fonts the page ships under /fuentes/, taken from their npm packages as they are.
const FUENTES: Record<string, string> = {
  'manrope-latin-wght-normal.woff2': '@fontsource-variable/manrope/files/manrope-latin-wght-normal.woff2',
  'manrope-latin-ext-wght-normal.woff2': '@fontsource-variable/manrope/files/manrope-latin-ext-wght-normal.woff2',
  'jetbrains-mono-latin-400-normal.woff2': '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-400-normal.woff2',
  'jetbrains-mono-latin-ext-400-normal.woff2': '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-ext-400-normal.woff2',
  'jetbrains-mono-latin-500-normal.woff2': '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-500-normal.woff2',
  'jetbrains-mono-latin-ext-500-normal.woff2': '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-ext-500-normal.woff2',
};

function fuentes(): Plugin {
  const leer = (nombre: string) => readFileSync(requerir.resolve(FUENTES[nombre]));
  return {
    name: 'vantel-fuentes',
    configureServer(servidor) {
      servidor.middlewares.use((pedido, respuesta, siguiente) => {
        const nombre = pedido.url?.startsWith('/fuentes/') ? pedido.url.slice('/fuentes/'.length) : '';
        if (!(nombre in FUENTES)) return siguiente();
        respuesta.setHeader('Content-Type', 'font/woff2');
        respuesta.end(leer(nombre));
      });
    },
    generateBundle() {
      for (const nombre of Object.keys(FUENTES)) {
        this.emitFile({ type: 'asset', fileName: `fuentes/${nombre}`, source: leer(nombre) });
      }
    },
  };
}

// The fonts' addresses in the style sheet are only filled in by the plugin above: Vite's note that
// it could not find them at build time is expected and would only hide real warnings.
const registro = createLogger();
const esperado = (mensaje: string) => /\/fuentes\/\S+ referenced in .*didn't resolve at build time/.test(mensaje);
const avisar = registro.warn.bind(registro);
const avisarUnaVez = registro.warnOnce.bind(registro);
registro.warn = (mensaje, opciones) => esperado(mensaje) || avisar(mensaje, opciones);
registro.warnOnce = (mensaje, opciones) => esperado(mensaje) || avisarUnaVez(mensaje, opciones);

export default defineConfig({
  customLogger: registro,
  plugins: [fuentes(), guias()],
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  build: {
    // The window serves these files from inside the program: no inline scripts (the
    // content-security policy refuses them) and no source maps to carry around.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
    reportCompressedSize: false,
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.{ts,tsx}', 'herramientas/**/*.test.ts'],
  },
});
