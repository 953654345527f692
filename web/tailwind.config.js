/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './main.tsx', './{shell,overlay,ai,answers,settings,help}/**/*.{ts,tsx}'],
  theme: { extend: {} },
  plugins: [],
};
