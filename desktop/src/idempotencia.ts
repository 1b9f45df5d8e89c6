// Keys that make a creation safe to retry: the backend answers the same key with the same
// result and creates nothing twice. A form takes one key and keeps it for all its retries.

function hexAzar(bytes: number): string {
  const b = new Uint8Array(bytes);
  try {
    crypto.getRandomValues(b);
  } catch {
    for (let i = 0; i < bytes; i++) b[i] = Math.floor(Math.random() * 256);
  }
  return [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
}

export function claveDeIdempotencia(): string {
  try {
    if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  } catch {
    // falls through to the time-based key
  }
  return `${Date.now().toString(16)}-${hexAzar(8)}-${hexAzar(8)}`;
}
