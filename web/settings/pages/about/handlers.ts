// Handlers of the about and feedback page: sending feedback (with the latest diagnostics lines when
// the user lets it) and the mail fallback.
import { formatDiagnostics, readDiagnostics } from '../../../shell/diagnostics';
import type { SettingsHandlerContext } from '../../state/handlerContext';
import { aboutConfig } from './config';
import { attachDiagnostics, failureStatus, feedbackMailLink, postFeedback } from './feedback';

/** How long the thank-you line stays. */
export const feedbackSuccessMs = 6000;
/** How many of the latest diagnostics entries go with a feedback message. */
export const attachedDiagnostics = 20;

// Handlers are made anew on every render; the pending reset of the thank-you line lives as long as
// the window's ports.
const successTimers = new WeakMap<object, ReturnType<typeof setTimeout>>();

export function createAboutHandlers({ state, ports }: SettingsHandlerContext) {
  async function withDiagnostics(message: string): Promise<string> {
    if (!state.attachDiagnostics) return message;
    const entries = await readDiagnostics();
    return attachDiagnostics(message, formatDiagnostics(entries, attachedDiagnostics));
  }

  async function submitFeedback(): Promise<void> {
    const message = state.feedbackMessage.trim();
    if (message === '') return;
    // A new send decides the status; an earlier success's reset must not wipe its result.
    clearTimeout(successTimers.get(ports));
    successTimers.delete(ports);
    state.setIsSubmittingFeedback(true);
    state.setFeedbackStatus('idle');
    try {
      await postFeedback(aboutConfig, {
        message: await withDiagnostics(message),
        category: state.feedbackCategory,
        contact: state.feedbackContact.trim(),
        version: state.appVersion,
        language: state.appLanguage,
      });
      state.setFeedbackStatus('success');
      state.setFeedbackMessage('');
      state.setFeedbackContact('');
      successTimers.set(
        ports,
        setTimeout(() => {
          successTimers.delete(ports);
          state.setFeedbackStatus((status) => (status === 'success' ? 'idle' : status));
        }, feedbackSuccessMs),
      );
    } catch (error) {
      console.error('Feedback could not be sent:', error);
      state.setFeedbackStatus(failureStatus(error));
    } finally {
      state.setIsSubmittingFeedback(false);
    }
  }

  /** Opens the feedback as a mail; a new browser window when the URL opener fails (this shell opens none). */
  async function openFeedbackMail(): Promise<void> {
    const link = feedbackMailLink(aboutConfig.contactAddress, {
      category: state.feedbackCategory,
      version: state.appVersion,
      contact: state.feedbackContact,
      message: state.feedbackMessage,
    });
    try {
      await ports.openUrl(link);
    } catch {
      window.open(link, '_blank');
    }
  }

  return { openFeedbackMail, withDiagnostics, submitFeedback };
}
