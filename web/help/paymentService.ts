// The payment service that takes voluntary support, as the build names it. The About page's
// support card and the help's search words both use this one name.
export const paymentServiceName: string = (() => {
  const value: unknown = import.meta.env.VITE_SV_PAYMENT_SERVICE;
  const text = typeof value === 'string' ? value.trim() : '';
  return text === '' ? 'PayPal' : text;
})();
