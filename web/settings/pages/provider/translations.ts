// German of the provider page's English-only texts that the page translator's table lacks.
import { addUiTranslations } from '../../../shell/translations';

addUiTranslations([
  [
    'Sottovox Cloud: our own hosted service, ready to use without an account at another provider.',
    'Sottovox Cloud: unser eigener gehosteter Dienst, sofort nutzbar ohne Konto bei einem anderen Anbieter.',
  ],
]);
