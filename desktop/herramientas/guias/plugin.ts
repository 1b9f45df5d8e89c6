// Vite plugin: the guide's drawings are generated at build time and emitted under /mockups/; the
// development server answers the same paths from memory.
import type { Plugin } from 'vite';

import { generar } from './generar.ts';

const TIPOS: Record<string, string> = {
  svg: 'image/svg+xml',
  json: 'application/json',
  png: 'image/png',
};

export function guias(): Plugin {
  let archivos: Map<string, string | Buffer> | null = null;
  const todos = () => (archivos ??= generar());
  return {
    name: 'vantel-guias',
    configureServer(servidor) {
      servidor.middlewares.use((pedido, respuesta, siguiente) => {
        const ruta = pedido.url?.split('?')[0] ?? '';
        if (!ruta.startsWith('/mockups/')) return siguiente();
        const contenido = todos().get(decodeURIComponent(ruta.slice('/mockups/'.length)));
        if (contenido === undefined) return siguiente();
        respuesta.setHeader('Content-Type', TIPOS[ruta.split('.').pop() ?? ''] ?? 'application/octet-stream');
        respuesta.end(contenido);
      });
    },
    generateBundle() {
      for (const [ruta, contenido] of todos()) {
        this.emitFile({ type: 'asset', fileName: `mockups/${ruta}`, source: contenido });
      }
    },
  };
}
