// The product's own addresses on the About page, fixed when the pages are built: Vite replaces each
// `import.meta.env.VITE_SV_*` with the build's value, and the defaults apply when one is unset. The
// test build points the feedback service at the loopback mock server.
import { baseSetting } from '../../../ai/serviceConfig';
import { paymentServiceName } from '../../../help/paymentService';

function textSetting(value: unknown, fallback: string): string {
  const text = typeof value === 'string' ? value.trim() : '';
  return text === '' ? fallback : text;
}

export interface AboutConfig {
  /** The feedback service's origin (with a path prefix, if any); requests go to "/api/feedback" below it. */
  feedbackBase: string;
  /** The value of the "X-Sottovox" header that the feedback service expects on every request. */
  feedbackMarker: string;
  /** Where feedback mails go. */
  contactAddress: string;
  /** The support page; an amount is added as its last path part, e.g. "/2.50EUR". */
  supportPage: string;
  /** The name of the payment service behind the support page. */
  paymentService: string;
}

export const aboutConfig: AboutConfig = Object.freeze({
  feedbackBase: baseSetting(import.meta.env.VITE_SV_FEEDBACK_URL, 'https://sottovox.app'),
  feedbackMarker: textSetting(import.meta.env.VITE_SV_FEEDBACK_MARKER, 'sottovox-desktop'),
  contactAddress: textSetting(import.meta.env.VITE_SV_CONTACT_MAIL, 'feedback@sottovox.app'),
  supportPage: baseSetting(import.meta.env.VITE_SV_SUPPORT_URL, 'https://www.paypal.com/paypalme/sottovox'),
  paymentService: paymentServiceName,
});

export const feedbackPath = '/api/feedback';
