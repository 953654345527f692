// German of the provider page's English-only texts that the page translator's table lacks, and of
// the keyring's own messages that a refused key shows.
import { addUiTranslations } from '../../../shell/translations';

addUiTranslations([
  [
    'Sottovox Cloud: our own hosted service, ready to use without an account at another provider.',
    'Sottovox Cloud: unser eigener gehosteter Dienst, sofort nutzbar ohne Konto bei einem anderen Anbieter.',
  ],
  ['The keyring is locked and was not unlocked', 'Der Schlüsselbund ist gesperrt und wurde nicht entsperrt'],
  ['The keyring failed without giving a reason', 'Der Schlüsselbund hat einen Fehler ohne Angabe von Gründen gemeldet'],
  ['The key is not valid UTF-8 text and was not stored', 'Der Schlüssel ist kein gültiger UTF-8-Text und wurde nicht gespeichert'],
]);
