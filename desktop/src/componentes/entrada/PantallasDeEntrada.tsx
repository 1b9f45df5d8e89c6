// The gate's screens before the program: which one the gate shows, with the title bar above.
import type { ControlDeLaPuerta } from '../marco/puerta';
import { BarraDeTitulo } from '../marco/BarraDeTitulo';
import { BandaVersionNuevaFuera } from './BandaVersion';
import { Crear } from './Crear';
import { Entrar } from './Entrar';
import { Esperando, SinServidor } from './Espera';
import { Olvide } from './Olvide';
import { SegundoFactorObligatorio } from './SegundoFactorObligatorio';
import { Verificar } from './Verificar';

function Pantalla({ control }: { control: ControlDeLaPuerta }) {
  const p = control.puerta;
  switch (p.en) {
    case 'preguntando':
      return <Esperando />;
    case 'sin-servidor':
      return <SinServidor preguntar={control.preguntar} />;
    case 'entrar':
      return (
        <Entrar
          key={`${p.correo ?? ''}|${p.aviso?.texto ?? ''}`}
          correoInicial={p.correo}
          aviso={p.aviso}
          alSesion={control.alSesion}
          alOlvide={(correo) => control.irA({ en: 'olvide', correo })}
          alRegistrar={() => control.irA({ en: 'crear' })}
        />
      );
    case 'crear':
      return (
        <Crear
          alRegistrado={(sesion, correo) => control.irA({ en: 'verificar', sesion, correo })}
          alEntrar={() => control.irA({ en: 'entrar' })}
        />
      );
    case 'verificar':
      return <Verificar sesion={p.sesion} correo={p.correo} alSesion={control.alSesion} />;
    case 'olvide':
      return <Olvide correoInicial={p.correo} alVolver={(correo, aviso) => control.irA({ en: 'entrar', correo, aviso })} />;
    case 'segundo-factor-obligatorio':
      return <SegundoFactorObligatorio sesion={p.sesion} alSesion={control.alSesion} alSalir={control.salir} />;
    default:
      return null;
  }
}

export function PantallasDeEntrada({ control }: { control: ControlDeLaPuerta }) {
  return (
    <div class="marco">
      <BarraDeTitulo />
      {control.versionRechazada && <BandaVersionNuevaFuera url={control.urlDescarga} />}
      <main class="pantalla pantalla--entrada" data-puerta={control.puerta.en}>
        <Pantalla control={control} />
      </main>
    </div>
  );
}
