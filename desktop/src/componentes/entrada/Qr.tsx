// A QR code drawn as SVG from the encoder's modules (black on white, quiet zone of 2 modules).
import QRCode from 'qrcode';
import { useMemo } from 'preact/hooks';

export function Qr({ texto, tamano = 168, titulo }: { texto: string; tamano?: number; titulo: string }) {
  const dibujo = useMemo(() => {
    try {
      const { modules } = QRCode.create(texto, { errorCorrectionLevel: 'M' });
      const n = modules.size;
      let d = '';
      for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) if (modules.get(y, x)) d += `M${x + 2} ${y + 2}h1v1h-1z`;
      return { lado: n + 4, d };
    } catch {
      return null;
    }
  }, [texto]);
  if (!dibujo) return null;
  return (
    <svg class="qr" width={tamano} height={tamano} viewBox={`0 0 ${dibujo.lado} ${dibujo.lado}`} role="img" aria-label={titulo} shape-rendering="crispEdges">
      <rect width={dibujo.lado} height={dibujo.lado} fill="#fff" />
      <path d={dibujo.d} fill="#000" />
    </svg>
  );
}
