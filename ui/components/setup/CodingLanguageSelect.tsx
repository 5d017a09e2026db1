import { useMemo } from "react";
import Select from "react-select";
import { codingLanguageOptions } from "./codingLanguages";

/**
 * A searchable language picker. It holds no bound value: it shows the library's own
 * placeholder until the user picks, while the form keeps its default language.
 */
export function CodingLanguageSelect({
  inputId,
  onPick,
  onBlur,
}: {
  inputId: string;
  onPick: (language: string) => void;
  onBlur?: () => void;
}) {
  const options = useMemo(() => codingLanguageOptions(), []);
  return (
    <Select
      unstyled
      inputId={inputId}
      options={options}
      isSearchable
      onBlur={onBlur}
      onChange={(option) => {
        if (option) onPick(option.value);
      }}
      classNames={{
        control: ({ isFocused }) =>
          `min-h-10 rounded-lg bg-white/20 px-3 text-white shadow-2xl backdrop-blur-lg hover:bg-white/30 ${
            isFocused ? "ring-2 ring-purple-500" : ""
          }`,
        placeholder: () => "text-white/50",
        input: () => "text-white",
        singleValue: () => "text-white",
        menu: () =>
          "mt-1 overflow-hidden rounded-lg bg-purple-950/90 text-white shadow-2xl backdrop-blur-lg",
        menuList: () => "max-h-60",
        option: ({ isFocused, isSelected }) =>
          `cursor-pointer px-3 py-2 ${
            isSelected ? "bg-purple-600" : isFocused ? "bg-purple-500/40" : ""
          }`,
        indicatorsContainer: () => "text-white/60",
        noOptionsMessage: () => "px-3 py-2 text-white/60",
      }}
    />
  );
}
