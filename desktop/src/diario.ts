// The page's own faults go to the program's journal; in a browser, errors go to the console.
import { enPrograma, invocar } from './puente';

export type Nivel = 'info' | 'warn' | 'error';

export function cortar(v: unknown, largo: number): string {
  const t = typeof v === 'string' ? v : v === undefined || v === null ? '' : String(v);
  return t.length > largo ? t.slice(0, largo) : t;
}

export function registrar(nivel: Nivel, evento: string, datos: Record<string, unknown>): void {
  if (enPrograma()) {
    invocar('diario_registrar', { nivel, evento, datos }).catch(() => {});
  } else if (nivel === 'error') {
    console.error(evento, datos);
  }
}

export function datosDeError(e: unknown): { motivo: string; pila: string } {
  if (e instanceof Error) return { motivo: e.message || e.name, pila: e.stack ?? '' };
  return { motivo: typeof e === 'string' ? e : safeJson(e), pila: '' };
}

function safeJson(v: unknown): string {
  try {
    return JSON.stringify(v) ?? String(v);
  } catch {
    return String(v);
  }
}

// Uncaught script errors and unhandled rejections, for the life of the page.
export function vigilarFallosDeLaPagina(w: Window = window): () => void {
  const alError = (e: ErrorEvent) => {
    registrar('error', 'ventana.error', {
      mensaje: cortar(e.message, 1500),
      archivo: cortar(e.filename, 1500),
      linea: e.lineno ?? 0,
      columna: e.colno ?? 0,
      pila: cortar(e.error instanceof Error ? e.error.stack : '', 1500),
    });
  };
  const alRechazo = (e: PromiseRejectionEvent) => {
    const d = datosDeError(e.reason);
    registrar('error', 'ventana.promesa_sin_atrapar', { motivo: cortar(d.motivo, 500), pila: cortar(d.pila, 1500) });
  };
  w.addEventListener('error', alError);
  w.addEventListener('unhandledrejection', alRechazo);
  return () => {
    w.removeEventListener('error', alError);
    w.removeEventListener('unhandledrejection', alRechazo);
  };
}
