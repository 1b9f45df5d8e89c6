// A phone's name as the operator reads it: maker and model, the maker once. Android models often
// carry the maker already ("TECNO SPARK 20" from TECNO, "OPPO A38" from OPPO).

const sinMayusculas = (t: string) => t.toLocaleLowerCase('es');

// True when `modelo` begins with the maker's name as a word of its own.
function empiezaCon(modelo: string, fabricante: string): boolean {
  if (!fabricante || modelo.length < fabricante.length) return false;
  if (sinMayusculas(modelo.slice(0, fabricante.length)) !== sinMayusculas(fabricante)) return false;
  return modelo.length === fabricante.length || /[\s\-_]/.test(modelo[fabricante.length]);
}

// "Samsung Galaxy A15"; "TECNO SPARK 20" for TECNO and "TECNO SPARK 20"; '' when both are empty.
export function marcaYModelo(fabricante: string | null | undefined, modelo: string | null | undefined): string {
  const f = (fabricante ?? '').trim();
  const m = (modelo ?? '').trim();
  if (!f || !m) return f || m;
  return empiezaCon(m, f) ? m : `${f} ${m}`;
}

// A name already joined as "<maker> <model>" (the device list's `modelo`), shown with the maker once.
export function sinMarcaRepetida(unido: string, fabricante: string | null | undefined): string {
  const f = (fabricante ?? '').trim();
  const t = unido.trim();
  if (!f || !empiezaCon(t, f)) return t;
  return marcaYModelo(f, t.slice(f.length));
}
