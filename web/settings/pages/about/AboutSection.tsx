// The section "support" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { AboutPage } from './AboutPage';

export function AboutSection({ settings: s }: SectionProps) {
  return (
    <AboutPage
      appLanguage={s.appLanguage}
      label={s.label}
      appVersion={s.appVersion}
      updater={s.updater}
      feedbackCategory={s.feedbackCategory}
      setFeedbackCategory={s.setFeedbackCategory}
      feedbackMessage={s.feedbackMessage}
      setFeedbackMessage={s.setFeedbackMessage}
      feedbackContact={s.feedbackContact}
      setFeedbackContact={s.setFeedbackContact}
      attachDiagnostics={s.attachDiagnostics}
      setAttachDiagnostics={s.setAttachDiagnostics}
      isSubmittingFeedback={s.isSubmittingFeedback}
      feedbackStatus={s.feedbackStatus}
      submitFeedback={s.submitFeedback}
      openFeedbackMail={s.openFeedbackMail}
    />
  );
}
