// A QR code drawn as SVG from the encoder's modules (black on white, quiet zone of 2 modules).
// The encoder is only needed while a second factor is set up: it loads then, not with the page.
import { useEffect, useState } from 'preact/hooks';

interface Dibujo {
  lado: number;
  d: string;
}

export async function dibujarQr(texto: string): Promise<Dibujo> {
  const { default: QRCode } = await import('qrcode');
  const { modules } = QRCode.create(texto, { errorCorrectionLevel: 'M' });
  const n = modules.size;
  let d = '';
  for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) if (modules.get(y, x)) d += `M${x + 2} ${y + 2}h1v1h-1z`;
  return { lado: n + 4, d };
}

export function Qr({ texto, tamano = 168, titulo }: { texto: string; tamano?: number; titulo: string }) {
  const [dibujo, setDibujo] = useState<Dibujo | null>(null);
  useEffect(() => {
    let vivo = true;
    setDibujo(null);
    dibujarQr(texto)
      .then((d) => vivo && setDibujo(d))
      .catch(() => {});
    return () => {
      vivo = false;
    };
  }, [texto]);
  // The space is kept while the drawing comes, so nothing jumps.
  if (!dibujo) return <div class="qr" style={{ width: `${tamano}px`, height: `${tamano}px` }} aria-hidden="true" />;
  return (
    <svg class="qr" width={tamano} height={tamano} viewBox={`0 0 ${dibujo.lado} ${dibujo.lado}`} role="img" aria-label={titulo} shape-rendering="crispEdges">
      <rect width={dibujo.lado} height={dibujo.lado} fill="#fff" />
      <path d={dibujo.d} fill="#000" />
    </svg>
  );
}
