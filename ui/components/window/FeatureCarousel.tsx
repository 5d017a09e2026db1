import { useEffect, useState } from "react";
import { AnimatePresence, motion } from "framer-motion";

export const FEATURE_SLIDES = [
  {
    illus: "/voice-recognition.svg",
    title: "Voice Recognition Technology",
    desc: "Speak naturally and let our advanced voice recognition technology transcribe your words into text with remarkable accuracy.",
  },
  {
    illus: "/ai-response.svg",
    title: "AI-Powered Responses",
    desc: "Get instant, intelligent answers, Our AI understands your needs and delivers relevant responses in real-time.",
  },
  {
    illus: "/smart-docs.svg",
    title: "Smart Documentation",
    desc: "Access comprehensive and intelligent documentation effortlessly. Our smart docs feature provides context-aware suggestions and examples.",
  },
] as const;

export const SLIDE_INTERVAL_MS = 5000;

export function FeatureCarousel() {
  const [index, setIndex] = useState(0);

  useEffect(() => {
    const timer = setInterval(
      () => setIndex((current) => (current + 1) % FEATURE_SLIDES.length),
      SLIDE_INTERVAL_MS,
    );
    return () => clearInterval(timer);
  }, []);

  const slide = FEATURE_SLIDES[index];
  return (
    <div className="mt-4 flex flex-col items-center p-8 text-center">
      <AnimatePresence mode="wait">
        <motion.div
          key={index}
          data-testid="feature-slide"
          className="flex max-w-md flex-col items-center"
          initial={{ opacity: 0, y: 20 }}
          animate={{ opacity: 1, y: 0 }}
          exit={{ opacity: 0, y: -20 }}
          transition={{ duration: 0.5, ease: "easeOut" }}
        >
          <img src={slide.illus} alt={slide.title} className="size-52" />
          <h2 className="mt-4 text-2xl font-bold text-white">{slide.title}</h2>
          <p className="text-white/80">{slide.desc}</p>
        </motion.div>
      </AnimatePresence>
    </div>
  );
}
