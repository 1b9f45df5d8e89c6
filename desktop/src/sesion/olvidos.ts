// Caches tied to a session (map images, for instance) register here to be forgotten when the
// operator signs out or changes business.
const olvidos = new Set<() => void>();

export function alOlvidarLaSesion(olvido: () => void): () => void {
  olvidos.add(olvido);
  return () => olvidos.delete(olvido);
}

export function olvidarLaSesion(): void {
  for (const o of [...olvidos]) {
    try {
      o();
    } catch {
      // a cache that cannot be cleared is left as it is
    }
  }
}
