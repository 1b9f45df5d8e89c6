// What the update tests share to make a copy of a build that trusts a key of their own: the key
// (PEM, for the stand-in to sign with) and its public key file in the build setting's form, and
// the replacement of a setting's text inside the program file.
import { createHash, generateKeyPairSync } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

// An Ed25519 key in `carpeta` (firma.pem) and the Base64 of its public key file. The key id is
// the one the stand-in gives its key (the first 8 bytes of the key's SHA-256); the file's free
// comment is cut to the length that gives `claveDeLaBuild` (the build's setting) its own length.
export function claveDePrueba(carpeta, claveDeLaBuild) {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const pem = path.join(carpeta, 'firma.pem');
  writeFileSync(pem, privateKey.export({ type: 'pkcs8', format: 'pem' }), { mode: 0o600 });
  // The raw key is the last 32 bytes of its DER form (Node 20 could hang exporting it as JWK).
  const publica = publicKey.export({ type: 'spki', format: 'der' }).subarray(-32);
  const id = createHash('sha256').update(publica).digest().subarray(0, 8);
  const idTexto = Buffer.from(id).reverse().toString('hex').toUpperCase();
  const linea = Buffer.concat([Buffer.from('Ed'), id, publica]).toString('base64');
  const largo = Buffer.from(claveDeLaBuild, 'base64').length - 'untrusted comment: \n\n'.length - linea.length;
  if (largo < 0) throw new Error('la clave de la build es más corta que un archivo de clave');
  const archivo = `untrusted comment: ${`minisign public key ${idTexto}`.padEnd(largo).slice(0, largo)}\n${linea}\n`;
  return { pem, publica: Buffer.from(archivo).toString('base64') };
}

// Every occurrence of `de` in `datos` by `a` (same length); how many there were.
export function reemplazar(datos, de, a) {
  if (de.length !== a.length) throw new Error('un reemplazo en el programa tiene que tener el mismo largo');
  let n = 0;
  for (let i = datos.indexOf(de); i !== -1; i = datos.indexOf(de, i + a.length)) {
    a.copy(datos, i);
    n++;
  }
  return n;
}
